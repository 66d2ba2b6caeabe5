// The documents and returns tabs of the quality-control screen: their queries, filters and fields.
#include <forms/quality/U_BloqueioProducao.h>

#include <data/U_Rotinas.h>
#include <data/quality/ConsultaDocumentos.h>
#include <forms/quality/U_RelatorioBloqueio.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

using platform::Dialogs;

namespace {

// Focus goes only to a widget that can take it now, so an unticked box's disabled date edits are
// skipped.
void foca(QWidget* w)
{
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// The date range checks both tabs share, each warning ending the opening silently; the range when the
// box is ticked and the dates are in order, none when it is not ticked.
Periodo PeriodoVerificado(QCheckBox* caixa, platform::DateEdit* ini, platform::DateEdit* fim)
{
    // An unticked box yields an empty Periodo, so no date filter is applied.
    if (!caixa->isChecked()) return {};
    // clearDate leaves an edit invalid, so a box ticked after its dates were erased stops here;
    // the start date is checked first, so only one missing date is reported.
    if (!ini->date().isValid()) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Inicial. Por favor verifique."));
        foca(ini);
        platform::abortSilently();
    }
    if (!fim->date().isValid()) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Final. Por favor verifique."));
        foca(fim);
        platform::abortSilently();
    }
    // Equal dates pass (for example 10/03 to 10/03); 11/03 to 10/03 stops with focus on the final
    // date.
    if (ini->date() > fim->date()) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! A Data Bloqueio Final deverá ser maior ou igual "
                                                  "a Data Bloqueio Inicial. Por favor verifique."));
        foca(fim);
        platform::abortSilently();
    }
    return {ini->date(), fim->date()};
}

// Text that is only spaces counts as empty; the warning quotes the chosen operator so the operator
// sees which comparison lacks a value.
void AvisaDocumentoVazio(QCheckBox* caixa, const QString& documento, const QString& operador)
{
    if (caixa->isChecked() && documento.trimmed().isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Atenção! Favor informar o documento para a opção \"") +
                                   operador + QStringLiteral("\"."));
        platform::abortSilently();
    }
}

} // namespace

// The returns query also gets afterScroll because its release buttons follow the current row,
// while the documents query sets its buttons only when it opens.
void TF_BloqueioProducao::MontaConsultasDocumentos()
{
    Qr_Bloqueio_Lote_Entrada->setSql(ConsultaDocumentosSQL());
    Qr_Bloqueio_Lote_Entrada->beforeOpen = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaBeforeOpen(); };
    Qr_Bloqueio_Lote_Entrada->afterOpen = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaAfterOpen(); };
    Qr_Bloqueio_Lote_Entrada->afterClose = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaAfterClose(); };
    Qr_Bloqueio_Devolucao->setSql(ConsultaDevolucoesSQL());
    Qr_Bloqueio_Devolucao->beforeOpen = [this](platform::Query&) { Qr_Bloqueio_DevolucaoBeforeOpen(); };
    Qr_Bloqueio_Devolucao->afterOpen = [this](platform::Query&) { Qr_Bloqueio_DevolucaoAfterOpen(); };
    Qr_Bloqueio_Devolucao->afterScroll = [this](platform::Query&) { Qr_Bloqueio_DevolucaoAfterScroll(); };
    Qr_Bloqueio_Devolucao->afterClose = [this](platform::Query&) { Qr_Bloqueio_DevolucaoAfterClose(); };

    connect(CkB_DataBloqueio, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::CkB_DataBloqueioClick));
    connect(CkB_Documentos, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::CkB_DocumentosClick));
    connect(RdG_SituacaoDevolucao, &platform::RadioGroup::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::RdG_SituacaoDevolucaoClick));
    connect(CkB_Periodo, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::CkB_PeriodoClick));
    connect(CkB_DocumentoDevolucao, &QCheckBox::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::CkB_DocumentoDevolucaoClick));
    // The document fields search when left with text; the order and report fields are code fields.
    RegistraSaida(Edt_Documento, [this] { Edt_DocumentoExit(); });
    RegistraSaida(Edt_DocumentoDevolucao, [this] { Edt_DocumentoDevolucaoExit(); });
}

// ----- documents tab -----------------------------------------------------------------------------

void TF_BloqueioProducao::Qr_Bloqueio_Lote_EntradaBeforeOpen()
{
    // Company 0 means none was entered; the open stops before the permission check and before any
    // filter is read.
    if (edtEmpresa->value() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    // Permission is checked before the date and document checks, so those warnings come only for a
    // company that passed it.
    VerificaPermissaoEmpresa(CodigoEmpresa(edtEmpresa->value()));
    FiltroDocumentos f;
    f.periodo = PeriodoVerificado(CkB_DataBloqueio, Edt_DataBloqueioInicio, Edt_DataBloqueioFinal);
    f.empresa = CodigoEmpresa(edtEmpresa->value());
    f.setor = qint64(edtSetorResponsavel->value());
    f.motivo = qint64(edtMotivoBloqueio->value());
    // Text and operator go in even with the box unticked; every toggle clears the text and sets
    // the operator index to 0 or -1, so an unticked box arrives here with empty text and no
    // operator.
    f.comparacao = ComparacaoDoOperador(Edt_Documento->text(), ComboOperador->currentText());
    AvisaDocumentoVazio(CkB_Documentos, Edt_Documento->text(), ComboOperador->currentText());
    f.documento = Edt_Documento->text();
    f.ativaBloqueioDevolucao = V_AtivaBloqueioDevolucao;
    PreparaConsultaDocumentos(*Qr_Bloqueio_Lote_Entrada, f);
}

void TF_BloqueioProducao::Qr_Bloqueio_Lote_EntradaAfterOpen()
{
    platform::Query& q = *Qr_Bloqueio_Lote_Entrada;
    const bool linhas = !q.isEmpty();
    // The label-query button starts disabled on every opening.
    B_ConsultaEtiqueta->setEnabled(false);
    // The open-block condition leaves DATA_DESBLOQUEIO empty on every row: nothing to block here.
    B_Bloquear->setEnabled(linhas && !q.isNull(QStringLiteral("DATA_DESBLOQUEIO")));
    // Both flags read the row that is current right after opening.
    B_Desbloquear->setEnabled(linhas && !q.isNull(QStringLiteral("DATA_BLOQUEIO")));
    Spb_DetalhesDocumentosBloqueio->setEnabled(linhas);
    Spb_RelatorioDocumentoBloqueio->setEnabled(linhas);
}

void TF_BloqueioProducao::Qr_Bloqueio_Lote_EntradaAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesDocumentosBloqueio->setEnabled(false);
    Spb_RelatorioDocumentoBloqueio->setEnabled(false);
    // The selection totals go back to zero, since no row of a closed query can be marked.
    MostraTotais(Lbl_QtdeDocumentoSelecionado, Lbl_PesoDocumentoSelecionado, 0, 0);
}

// Ticking fills both dates with the server's day, so the range check passes at once (today to
// today); unticking clears and disables them. Either way the query closes, so the grid never shows
// rows filtered by a period other than the one on screen.
void TF_BloqueioProducao::CkB_DataBloqueioClick()
{
    if (CkB_DataBloqueio->isChecked()) {
        // The server clock is used, not the workstation's, to match the server-side dates the
        // query compares against.
        const QDate hoje = DataHoraServidor().date();
        Edt_DataBloqueioInicio->setDate(hoje);
        Edt_DataBloqueioFinal->setDate(hoje);
        Edt_DataBloqueioInicio->setEnabled(true);
        Edt_DataBloqueioFinal->setEnabled(true);
        foca(Edt_DataBloqueioInicio);
    } else {
        Edt_DataBloqueioInicio->clearDate();
        Edt_DataBloqueioFinal->clearDate();
        Edt_DataBloqueioInicio->setEnabled(false);
        Edt_DataBloqueioFinal->setEnabled(false);
    }
    Qr_Bloqueio_Lote_Entrada->close();
    PintaDatas();
}

// The text is cleared on both tick and untick, and the operator is set to its first item only when
// ticked; closing the query keeps stale rows off the grid.
void TF_BloqueioProducao::CkB_DocumentosClick()
{
    const bool marcado = CkB_Documentos->isChecked();
    Edt_Documento->clear();
    ComboOperador->setEnabled(marcado);
    Edt_Documento->setEnabled(marcado);
    ComboOperador->setCurrentIndex(marcado ? 0 : -1);
    PintaDatas();
    Qr_Bloqueio_Lote_Entrada->close();
}

// Leaving the field with only spaces does not search; with text, it runs the same search as the
// Localizar button.
void TF_BloqueioProducao::Edt_DocumentoExit()
{
    if (!Edt_Documento->text().trimmed().isEmpty()) B_LocalizarClick();
}

// ----- returns tab -------------------------------------------------------------------------------

void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoBeforeOpen()
{
    // The same company checks as the documents tab apply; this filter takes report and order codes
    // and a situation, and no sector or motive.
    if (edtEmpresa->value() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    VerificaPermissaoEmpresa(CodigoEmpresa(edtEmpresa->value()));
    FiltroDevolucoes f;
    f.periodo = PeriodoVerificado(CkB_Periodo, Edt_PeriodoInicio, Edt_PeriodoFinal);
    f.empresa = CodigoEmpresa(edtEmpresa->value());
    f.boletim = qint64(Edt_BO->value());
    f.pedido = qint64(Edt_Pedido->value());
    f.comparacao =
        ComparacaoDoOperador(Edt_DocumentoDevolucao->text(), ComboOperadorDevolucao->currentText());
    AvisaDocumentoVazio(CkB_DocumentoDevolucao, Edt_DocumentoDevolucao->text(),
                        ComboOperadorDevolucao->currentText());
    f.documento = Edt_DocumentoDevolucao->text();
    // The radio index is cast straight to SituacaoDevolucao, so the order of the group's items
    // must follow the enum's order.
    f.situacao = SituacaoDevolucao(RdG_SituacaoDevolucao->itemIndex());
    PreparaConsultaDevolucoes(*Qr_Bloqueio_Devolucao, f);
}

// The block buttons go off; the release buttons are set by the scroll handler, so opening and
// moving between rows use one rule.
void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoAfterOpen()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    Qr_Bloqueio_DevolucaoAfterScroll();
}

void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoAfterScroll()
{
    // Something left to release on the current row.
    const platform::Query& q = *Qr_Bloqueio_Devolucao;
    // For example, 7 of 10 labels released gives true and 10 of 10 gives false; the active and
    // recNo tests cover a closed or empty query.
    const bool pendente = q.active() && q.recNo() >= 0 &&
                          q.asInteger(QStringLiteral("QTDE_ETIQUETAS_DESBLOQUEADA")) !=
                              q.asInteger(QStringLiteral("QTDE_ETIQUETAS"));
    B_Desbloquear->setEnabled(pendente);
    Spb_DetalhesDevolucaoBloqueio->setEnabled(pendente);
}

// Closing disables every action button and zeroes the selected totals.
void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesDevolucaoBloqueio->setEnabled(false);
    MostraTotais(Lbl_QtdeDevolucaoSelecionado, Lbl_PesoDevolucaoSelecionado, 0, 0);
}

// It searches again only with a company set, since opening without one would only raise the
// company warning.
void TF_BloqueioProducao::RdG_SituacaoDevolucaoClick()
{
    Qr_Bloqueio_Devolucao->close();
    if (edtEmpresa->value() != 0) B_LocalizarClick();
}

// This mirrors the date box of the documents tab, acting on the returns period and query.
void TF_BloqueioProducao::CkB_PeriodoClick()
{
    if (CkB_Periodo->isChecked()) {
        const QDate hoje = DataHoraServidor().date();
        Edt_PeriodoInicio->setDate(hoje);
        Edt_PeriodoFinal->setDate(hoje);
        Edt_PeriodoInicio->setEnabled(true);
        Edt_PeriodoFinal->setEnabled(true);
        foca(Edt_PeriodoInicio);
    } else {
        Edt_PeriodoInicio->clearDate();
        Edt_PeriodoFinal->clearDate();
        Edt_PeriodoInicio->setEnabled(false);
        Edt_PeriodoFinal->setEnabled(false);
    }
    Qr_Bloqueio_Devolucao->close();
    PintaDatas();
}

// This mirrors the documents tab's document box, acting on the returns fields and query.
void TF_BloqueioProducao::CkB_DocumentoDevolucaoClick()
{
    const bool marcado = CkB_DocumentoDevolucao->isChecked();
    Edt_DocumentoDevolucao->clear();
    ComboOperadorDevolucao->setEnabled(marcado);
    Edt_DocumentoDevolucao->setEnabled(marcado);
    ComboOperadorDevolucao->setCurrentIndex(marcado ? 0 : -1);
    PintaDatas();
    Qr_Bloqueio_Devolucao->close();
}

// Leaving the field with only spaces does not search.
void TF_BloqueioProducao::Edt_DocumentoDevolucaoExit()
{
    if (!Edt_DocumentoDevolucao->text().trimmed().isEmpty()) B_LocalizarClick();
}

// The report of the row under the cursor, marked or not, as the detail button takes it.
void TF_BloqueioProducao::Spb_RelatorioDocumentoBloqueioClick()
{
    const platform::Query& q = *Qr_Bloqueio_Lote_Entrada;
    // Without an open query or a current row, nothing happens.
    if (!q.active() || q.recNo() < 0) return;
    // The row's company is checked before the report opens for its block id.
    VerificaEmpresaLinhaAtual(q);
    AbreRelatorioBloqueio(this, q.asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")));
}
