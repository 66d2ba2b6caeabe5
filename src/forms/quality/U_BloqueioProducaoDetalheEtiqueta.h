#pragma once

#include <data/quality/TiposQualidade.h>
#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/widgets/NumericEdit.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// "Detalhes Bloqueio" of one label: how it was last blocked (sector, motive, document, observation, date
// and user), read only.
class TF_BloqueioProducaoDetalheEtiqueta : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoDetalheEtiqueta(QWidget* owner = nullptr);

    Operacao V_TipoOperacao = Operacao::Bloqueio;

    QToolButton* B_Novo;
    QToolButton* B_Grava;
    platform::NumericEdit* Edt_SetorResponsavel;
    QToolButton* btnSetorResponsavel;
    QLabel* Lbl_DescricaoSetor;
    platform::NumericEdit* Edt_MotivoBloqueio;
    QToolButton* btnMotivoBloqueio;
    QLabel* Lbl_DescricaoMotivo;
    QLineEdit* Edt_NumeroDocumento;
    QPlainTextEdit* DBMemo1;
    QLabel* Lbl_DataOperacao;
    QLabel* Lbl_Usuario;
    platform::Query* Qr_HistBloqueioLoteEntrada;

    // Reads the history row `idHistorico` into the fields (empty when there is none).
    void Abre(qint64 idHistorico);
};
