#pragma once

#include <data/quality/ComandoBloqueio.h>
#include <forms/common/C_Form5.h>
#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>
#include <platform/widgets/NumericEdit.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

class ControleCampoCodigo;

// "Detalhes Bloqueio" of an open block document: how it was blocked, the labels it holds, and its release
// with an unblocking sector, an unblock motive and an opinion, written in one transaction.
class TF_BloqueioProducaoDetalheDocumento : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoDetalheDocumento(QWidget* owner = nullptr);

    // The kind of the motives offered and accepted; a release takes unblock motives.
    Operacao V_TipoOperacao = Operacao::Desbloqueio;
    // The company of the screen that opens the dialog: a release is written for it, and not without one.
    CodigoEmpresa V_CodigoEmpresa = 0;

    QToolButton* B_Novo;
    QToolButton* B_Grava;
    QToolButton* B_Desbloqueio;
    // The hold report of the record shown.
    QToolButton* B_Relatorio;
    QGroupBox* GrpBloqueio;
    QLineEdit* Edt_NumeroDocumento;
    QPlainTextEdit* DBMemo1;
    QLabel* Lbl_DataBloqueio;
    QLabel* Lbl_UsuarioBloqueio;
    QLabel* Lbl_SetorBloqueador;
    QLabel* Lbl_MotivoBloqueador;
    platform::NumericEdit* Edt_SetorResponsavel;
    QToolButton* btnSetorResponsavel;
    QLabel* Lbl_SetorResponsavel;
    platform::NumericEdit* Edt_MotivoBloqueio;
    QToolButton* btnMotivoBloqueio;
    QLabel* Lbl_MotivoBloqueio;
    QPlainTextEdit* DBMemo2;
    platform::ResultGrid* Grid_LoteEntrada;
    platform::Query* Qr_HistBloqueioLoteEntrada;
    platform::Query* Qr_Lote_Entrada;

    // The ids the exit rules found for the sector and motive typed (0 when none).
    qint64 idSetor = 0;
    qint64 idMotivo = 0;
    // What the last release wrote.
    ResultadoBloqueio resultado;

    // Reads block record `idBloqueio` into the "Bloqueio" group and the opinion; its labels are read when
    // the dialog is shown.
    virtual void Abre(qint64 idBloqueio);
    void FormShow() override;
    void btnSetorResponsavelClick();
    void btnMotivoBloqueioClick();
    void Edt_SetorResponsavelExit();
    void Edt_MotivoBloqueioExit();
    void Edt_SetorResponsavelKeyDown(int key);
    void Edt_MotivoBloqueioKeyDown(int key);
    virtual void B_DesbloqueioClick();
    void B_RelatorioClick();
    void Qr_Lote_EntradaBeforeOpen();
    // Under four-eyes release, a record the current user blocked himself opens for reading only: he is told
    // so first, and the release's fields and button stay disabled (`liberacaoPropria`).
    int exec() override;
    bool liberacaoPropria = false;

protected:
    // The return dialog: the record of a return, open or released, and only the labels still blocked.
    TF_BloqueioProducaoDetalheDocumento(QWidget* owner, bool devolucao);

    // The release's checks, each refusal a warning that puts the operator in the field and ends the
    // command silently: sector given and valid, motive given and valid (their exit rules run again: a
    // code typed without leaving its field was never checked), opinion given and longer than 10
    // characters.
    struct AvisosDesbloqueio
    {
        QString setor;
        QString motivo;
        QString parecerVazio;
        QString parecerCurto;
    };
    void ValidaDesbloqueio(const AvisosDesbloqueio& avisos);
    // Runs the release; a failure is shown as "Falha ao gravar dados do Bloqueio!" and the database's text
    // (the write has rolled back whole). Returns whether it was written.
    bool Grava(OperacaoBloqueio operacao, const QList<qint64>& etiquetas);

    // A column of the record read, as the module writes values; empty without a record.
    QString texto(const char* campo) const;

    QHBoxLayout* LayoutTopo;
    QVBoxLayout* LayoutCorpo;
    qint64 idBloqueio = 0;

private:
    void RegistraCamposCodigo();
    ControleCampoCodigo* m_campos = nullptr;
    // Four-eyes: whether this is the return's dialog (its release is a partial one), and the warning a
    // release of the user's own record repeats.
    bool m_devolucao = false;
    QString m_avisoLiberacaoPropria;
};
