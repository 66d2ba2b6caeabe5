#pragma once

#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/widgets/NumericEdit.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// The block dialog: sector, motive, document and observation (or opinion, when unblocking), written in
// one transaction. Mode "B" blocks the labels of key list 1; mode "D" unblocks the labels of list 1
// (V_TipoOperacaoDocumento 0) or releases the block records of list 9 (V_TipoOperacaoDocumento 1).
class ControleCampoCodigo;

class TF_BloqueioProducaoDetalhe : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoDetalhe(QWidget* owner = nullptr);

    QString tipoOperacao = QStringLiteral("B");
    bool validou = false;
    double V_CodigoEmpresa = 0;
    int V_TipoOperacaoDocumento = 0;

    QLabel* lblSetorResponsavel;
    platform::NumericEdit* edtSetorResponsavel;
    QToolButton* btnSetorResponsavel;
    QLabel* txtSetorResponsavel;
    QLabel* lblMotivoBloqueio;
    platform::NumericEdit* edtMotivoBloqueio;
    QToolButton* btnMotivoBloqueio;
    QLabel* txtMotivoBloqueio;
    QLineEdit* Edt_NumeroDocumento;
    QLabel* Lbl_ObservacaoParecer;
    QPlainTextEdit* Memo_Observacao;
    QToolButton* B_Bloquear;
    platform::Query* Q_ExecutaBloqueioDesbloqueio;
    platform::Query* Q_Transacao;

    // The catalogue id each code field's validation found (0 when none).
    qint64 idSetor = 0;
    qint64 idMotivo = 0;
    // Labels the last block wrote (a block skips labels another operator blocked meanwhile).
    qint64 etiquetasGravadas = 0;
    qint64 etiquetasSelecionadas = 0;

    void FormCreate() override;
    void FormShow() override;
    // The code fields run through the screen's code-field controller; these reach it by the field's
    // edit or button. edtExit keeps the result of the validation in `validou`.
    void btnClick(QWidget* sender);
    void edtExit(QWidget* sender);
    void edtKeyDown(QWidget* sender, int key);
    void B_BloquearClick();
    void ValidaCampos();

private:
    // The sector and motive descriptors: the motive's description and list follow tipoOperacao.
    void RegistraCamposCodigo();
    void Grava();
    ControleCampoCodigo* m_campos = nullptr;
};
