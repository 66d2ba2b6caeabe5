/*
 * Shows one history entry of a label's block, read only. The constructor builds a fixed-size form
 * with its code, document and observation fields painted read only, and the history query. Abre
 * reads the entry by id and fills every field, leaving each one blank when no row is found.
 */
#include <forms/quality/U_BloqueioProducaoDetalheEtiqueta.h>

#include <data/AliasBanco.h>
#include <data/U_Rotinas.h>
#include <data/quality/ConsultaDocumentos.h>
#include <forms/common/Icones.h>

#include <QStyle>

#include "ui_U_BloqueioProducaoDetalheEtiqueta.h"

TF_BloqueioProducaoDetalheEtiqueta::TF_BloqueioProducaoDetalheEtiqueta(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_BloqueioProducaoDetalheEtiqueta"));
    setWindowTitle(QStringLiteral("Detalhes Bloqueio"));
    setWindowModality(Qt::ApplicationModal);
    B_Novo = AdicionaBotao(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Novo"),
                           Icone(QStringLiteral("novo")), 65, true);
    B_Grava = AdicionaBotao(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava"),
                            Icone(QStringLiteral("gravar")), 65, true);
    // Novo and Grava are added but disabled; the dialog writes nothing.
    B_Novo->setEnabled(false);
    B_Grava->setEnabled(false);

    auto* corpo = new QWidget(Corpo);
    Ui::BloqueioProducaoDetalheEtiqueta ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo);
    Edt_SetorResponsavel = ui.Edt_SetorResponsavel;
    btnSetorResponsavel = ui.btnSetorResponsavel;
    Lbl_DescricaoSetor = ui.Lbl_DescricaoSetor;
    Edt_MotivoBloqueio = ui.Edt_MotivoBloqueio;
    btnMotivoBloqueio = ui.btnMotivoBloqueio;
    Lbl_DescricaoMotivo = ui.Lbl_DescricaoMotivo;
    Edt_NumeroDocumento = ui.Edt_NumeroDocumento;
    DBMemo1 = ui.DBMemo1;
    Lbl_DataOperacao = ui.Lbl_DataOperacao;
    Lbl_Usuario = ui.Lbl_Usuario;
    for (QWidget* w : std::initializer_list<QWidget*>{Edt_SetorResponsavel, Edt_MotivoBloqueio,
                                                      Edt_NumeroDocumento, DBMemo1})
        PintaSomenteLeitura(w);

    Qr_HistBloqueioLoteEntrada = new platform::Query(this, AliasBanco);
    Qr_HistBloqueioLoteEntrada->setObjectName(QStringLiteral("Qr_HistBloqueioLoteEntrada"));
    Qr_HistBloqueioLoteEntrada->setSql(ConsultaHistoricoBloqueioSQL());

    // Not resizable: the fields have their place.
    adjustSize();
    // The natural size is computed first, then replaced by 620×320 and fixed there.
    resize(620, 320);
    setFixedSize(size());
    FormCreate();
}

void TF_BloqueioProducaoDetalheEtiqueta::Abre(qint64 idHistorico)
{
    platform::Query& q = *Qr_HistBloqueioLoteEntrada;
    // Closed before the parameter is set, so each open reads the new entry.
    q.close();
    q.paramByName(QStringLiteral("id_hist_bloqueio_lote_entrada")).setInteger(idHistorico);
    q.open();
    // With no row, every text reads empty and every code field is cleared.
    const bool linha = !q.isEmpty();
    auto texto = [&](const char* campo) {
        return linha ? TextoValor(q.fieldValue(QString::fromLatin1(campo))) : QString();
    };
    // A code whose catalogue row is missing shows nothing, not 0.
    auto codigo = [&](platform::NumericEdit* edit, const char* campo) {
        const QVariant v = linha ? q.fieldValue(QString::fromLatin1(campo)) : QVariant();
        // A null code, when there is no catalogue row or no entry, clears the edit instead of
        // showing 0. Any other value is set as a number.
        if (v.isNull())
            edit->clear();
        else
            edit->setValue(v.toDouble());
    };
    codigo(Edt_SetorResponsavel, "CODIGO_SETOR");
    Lbl_DescricaoSetor->setText(texto("DESCRICAO_SETOR"));
    codigo(Edt_MotivoBloqueio, "CODIGO_MOTIVO_BLOQUEIO");
    Lbl_DescricaoMotivo->setText(texto("DESCRICAO_MOTIVO"));
    Edt_NumeroDocumento->setText(texto("NUMERO_DOCUMENTO"));
    DBMemo1->setPlainText(texto("OBSERVACAO_PARECER"));
    // The date and user come as the module formats the columns, through TextoValor.
    Lbl_DataOperacao->setText(texto("DATA_OPERACAO"));
    Lbl_Usuario->setText(texto("USUARIO"));
}
