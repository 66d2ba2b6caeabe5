#pragma once

#include <data/quality/ComandoBloqueio.h>
#include <forms/common/C_Form5.h>
#include <platform/widgets/NumericEdit.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

class ControleCampoCodigo;

// The block dialog: sector, motive, document and observation (or opinion, when unblocking), checked here
// and written by the block command in one transaction. It blocks the labels it is handed, releases them
// one by one, or releases the block records it is handed, as `tipoOperacao` says.
class TF_BloqueioProducaoDetalhe : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoDetalhe(QWidget* owner = nullptr);

    OperacaoBloqueio tipoOperacao = OperacaoBloqueio::Bloqueio;
    bool validou = false;
    CodigoEmpresa V_CodigoEmpresa = 0;
    // The ticked keys: labels, or block records when releasing records.
    QList<qint64> V_Chaves;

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

    // The catalogue id each code field's validation found (0 when none).
    qint64 idSetor = 0;
    qint64 idMotivo = 0;
    // What the last write did (it skips labels another operator took or moved meanwhile).
    ResultadoBloqueio resultado;

    void FormCreate() override;
    void FormShow() override;
    // The code fields run through the screen's code-field controller; these reach it by the field's
    // edit or button. edtExit keeps the result of the validation in `validou`.
    void btnClick(QWidget* sender);
    void edtExit(QWidget* sender);
    void edtKeyDown(QWidget* sender, int key);
    void B_BloquearClick();
    void ValidaCampos();
    // Under four-eyes release, a release that touches holds the current user made himself does not open:
    // the operator is told which before he types an opinion, and the result is Rejected.
    int exec() override;

private:
    // The sector and motive descriptors: the motive's description and list follow tipoOperacao.
    void RegistraCamposCodigo();
    ControleCampoCodigo* m_campos = nullptr;
};
