// The code fields of the quality-control screen: one descriptor each, run by the code-field controller,
// with the own exit rules of the fields that have one.
#include <forms/quality/U_BloqueioProducao.h>

#include <data/PermissaoEmpresa.h>
#include <data/U_Rotinas.h>
#include <data/quality/CamposCodigoSQL.h>
#include <forms/common/ControleCampoCodigo.h>
#include <forms/quality/RegrasSetorMotivo.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>

using platform::Dialogs;

// Builds one descriptor for each code field and hands the whole list to a new controller. Until
// this runs, m_campos is null and edtExit must not be called.
void TF_BloqueioProducao::RegistraCamposCodigo()
{
    m_campos = new ControleCampoCodigo(this);
    using namespace CamposCodigoSQL;
    // Fills in only the three widgets. Every other member of the descriptor keeps the CampoCodigo
    // default, so each field below sets only what differs from that default.
    auto campo = [](platform::NumericEdit* edit, QToolButton* botao, QLabel* legenda) {
        CampoCodigo c;
        c.edit = edit;
        c.botao = botao;
        c.legenda = legenda;
        return c;
    };
    // Reads the company field each time a list is asked for, not when this runs. The warehouse,
    // line and production-order lists therefore follow whatever company is typed at that moment,
    // while other lists take empresaCorrente.
    auto empresa = [this] { return CodigoEmpresa(edtEmpresa->value()); };
    std::vector<CampoCodigo> campos;

    // Company bar. The company list opens with "Iniciado"; F3 in these fields clicks their button.
    CampoCodigo c = campo(edtEmpresa, btnEmpresa, lblEmpresa);
    c.lista = [] { return ListaEmpresas(); };
    c.operadorPadrao = 1;
    c.regraPropria = [this] { edtEmpresaExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    // Labels tab, main panel.
    c = campo(edtAlmoxarifado, btnAlmoxarifado, lblAlmoxarifado);
    c.lista = [empresa] { return ListaAlmoxarifados(empresa()); };
    // Runs before the warehouse search. With a company of zero or below, it warns, puts the cursor
    // on the company field and ends the handler with the silent abort.
    c.antesDaPesquisa = [this] {
        if (edtEmpresa->value() <= 0) {
            Dialogs::current().warning(
                QStringLiteral("A empresa deve ser informada para realizar esta pesquisa."));
            edtEmpresa->setFocus();
            platform::abortSilently();
        }
    };
    c.regraPropria = [this] { edtAlmoxarifadoExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    c = campo(edtLinhaProd, btnLinhaProd, lblLinhaProd);
    c.lista = [empresa] { return ListaLinhasProducao(empresa()); };
    c.regraPropria = [this] { edtLinhaProdExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    // The production order has its own exit rule but the shared F3, which reports a failed lookup.
    c = campo(edtOrdemProducao, btnOrdemProducao, txtOrdemProducao);
    c.lista = [empresa] { return ListaOrdensProducao(empresa()); };
    c.regraPropria = [this] { edtOrdemProducaoExit(); };
    campos.push_back(c);

    // The fields of the common rule: the caption is their code's description.
    c = campo(edtProduto, btnProduto, txtProduto);
    c.descricao = [](qint64 k) { return Produto(k); };
    c.lista = [] { return ListaProdutos(); };
    campos.push_back(c);

    c = campo(edtCamara, btnCamara, txtCamara);
    c.descricao = [](qint64 k) { return Camara(k); };
    c.lista = [] { return ListaCamaras(); };
    campos.push_back(c);

    c = campo(edtEndereco, btnEndereco, txtEndereco);
    c.descricao = [](qint64 k) { return Endereco(k); };
    // The address list is narrowed by the chamber field as it stands when the list opens. With
    // chamber 7 typed, ListaEnderecos gets empresaCorrente and 7.
    c.lista = [this] { return ListaEnderecos(empresaCorrente, qint64(edtCamara->value())); };
    campos.push_back(c);

    c = campo(edtPallet, btnPallet, txtPallet);
    c.descricao = [](qint64 k) { return Pallet(k); };
    c.lista = [] { return ListaPallets(); };
    campos.push_back(c);

    c = campo(edtOrdemVenda, btnOrdemVenda, txtOrdemVenda);
    // Unlike the other descriptions here, the sales order's lookup also takes empresaCorrente, so
    // its caption depends on the company as well as the code.
    c.descricao = [this](qint64 k) { return OrdemVenda(empresaCorrente, k); };
    c.lista = [this] { return ListaOrdensVenda(empresaCorrente); };
    campos.push_back(c);

    // The reception is a feminine noun, the occurrence report a masculine one, whatever their suffix
    // ends in.
    c = campo(edtRecepcao, btnRecepcao, txtRecepcao);
    c.vazio = QStringLiteral("<Todas>");
    c.descricao = [](qint64 k) { return Recepcao(k); };
    c.lista = [this] { return ListaRecepcoes(empresaCorrente); };
    campos.push_back(c);

    c = campo(edtBO, btnBO, txtBO);
    c.vazio = QStringLiteral("<Todos>");
    c.descricao = [](qint64 k) { return Boletim(k); };
    c.lista = [] { return ListaBoletins(); };
    campos.push_back(c);

    c = campo(edtDestino, btnDestino, txtDestino);
    c.descricao = [](qint64 k) { return Destino(k); };
    c.lista = [] { return ListaDestinos(); };
    campos.push_back(c);

    // Origin trace: the receiving order resolves like the fields above; the other four resolve nothing
    // and have no F3.
    c = campo(edtOrdemRecebimento, btnOrdemRecebimento, txtOrdemRecebimento);
    // Uses the same description and list as the reception field, so a receiving-order code is
    // looked up as a reception.
    c.descricao = [](qint64 k) { return Recepcao(k); };
    c.lista = [this] { return ListaRecepcoes(empresaCorrente); };
    campos.push_back(c);

    // One row per origin field holds its widgets, the column its list draws from, and the member
    // function that is its exit rule. The loop below then builds all four the same way.
    const struct
    {
        QLineEdit* edit;
        QToolButton* botao;
        QLabel* legenda;
        ColunaRastreio coluna;
        void (TF_BloqueioProducao::*regra)();
    } origens[] = {
        {edtRastreioOrigem, btnRastreioOrigem, txtRastreioOrigem, ColunaRastreio::Rastreio,
         &TF_BloqueioProducao::edtRastreioOrigemExit},
        {edtDocumento, btnDocumento, txtDocumento, ColunaRastreio::Documento,
         &TF_BloqueioProducao::edtDocumentoExit},
        {edtSIFOrigem, btnSIFOrigem, txtSIFOrigem, ColunaRastreio::SIF,
         &TF_BloqueioProducao::edtSIFOrigemExit},
        {edtLoteOrigem, btnLoteOrigem, txtLoteOrigem, ColunaRastreio::Lote,
         &TF_BloqueioProducao::edtLoteOrigemExit},
    };
    for (const auto& o : origens) {
        CampoCodigo origem;
        origem.edit = o.edit;
        origem.botao = o.botao;
        origem.legenda = o.legenda;
        // Each list draws from its own column and is narrowed by the receiving-order field's value
        // at the moment the list opens.
        origem.lista = [this, coluna = o.coluna] {
            return ListaRastreioOrigem(coluna, empresaCorrente, qint64(edtOrdemRecebimento->value()));
        };
        // The member-function pointer is captured by value and called on this screen, which gives
        // each field its own exit rule.
        origem.regraPropria = [this, regra = o.regra] { (this->*regra)(); };
        origem.f3 = false;
        campos.push_back(origem);
    }

    // Documents tab: sector and motive with their own rules; F3 clicks their button.
    c = campo(edtSetorResponsavel, btnSetorResponsavel, Lbl_SetorResponsavel);
    c.lista = [] { return ListaSetoresAtivos(); };
    c.regraPropria = [this] { edtSetorResponsavelExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    c = campo(edtMotivoBloqueio, btnMotivoBloqueio, Lbl_MotivoBloqueio);
    // Only active motives of the blocking operation are listed, the same operation
    // edtMotivoBloqueioExit checks against.
    c.lista = [] { return ListaMotivosAtivos(Operacao::Bloqueio); };
    c.regraPropria = [this] { edtMotivoBloqueioExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    // Returns tab: order and occurrence report, each list narrowed by the other field.
    c = campo(Edt_Pedido, SpB_PedidoDevolucao, Lbl_DescricaoPedido);
    // Each list takes the other field's current value. With report 15 in Edt_BO the order list
    // gets 15, and with 0 there it gets 0.
    c.lista = [this] { return ListaPedidosDevolucao(qint64(Edt_BO->value())); };
    c.regraPropria = [this] { Edt_PedidoExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    c = campo(Edt_BO, SpB_BODevolucao, Lbl_DescricaoBO);
    c.lista = [this] { return ListaBoletinsDevolucao(qint64(Edt_Pedido->value())); };
    c.regraPropria = [this] { Edt_BOExit(); };
    c.avisaFalhaF3 = false;
    campos.push_back(c);

    m_campos->Registra(campos);
}

void TF_BloqueioProducao::edtExit(QWidget* sender)
{
    // Hands the widget being left to the controller, which runs that field's exit rule: its
    // regraPropria or the common one.
    m_campos->Sai(sender);
}

// ----- fields with their own rules -----------------------------------------------------------------

void TF_BloqueioProducao::edtEmpresaExit()
{
    // Zero means every company, so the caption says so and neither the lookup nor the permission
    // check runs. Any other value, negative included, is looked up.
    if (edtEmpresa->value() == 0) {
        lblEmpresa->setText(QStringLiteral("<Todas>"));
        return;
    }
    const std::optional<QString> nome =
        CamposCodigoSQL::RazaoSocialEmpresa(CodigoEmpresa(edtEmpresa->value()));
    // An unknown code is cleared from both the field and the caption before the silent abort, so
    // no code without a company stays behind.
    if (!nome) {
        Dialogs::current().warning(QStringLiteral("Empresa não Encontrada!"));
        edtEmpresa->clear();
        lblEmpresa->clear();
        platform::abortSilently();
    }
    // A company the user may not work with is refused like an unknown one, and the operator stays on
    // the field to type another.
    if (!PermissaoEmpresa::Permitida(CodigoEmpresa(edtEmpresa->value()))) {
        // The warning text comes from PermissaoEmpresa for this code. Unlike the unknown-company
        // branch, focus goes back to the field.
        Dialogs::current().warning(PermissaoEmpresa::Mensagem(CodigoEmpresa(edtEmpresa->value())));
        edtEmpresa->clear();
        lblEmpresa->clear();
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    // Reached only after both checks pass, so nome holds a value here.
    lblEmpresa->setText(*nome);
}

void TF_BloqueioProducao::edtAlmoxarifadoExit()
{
    if (edtEmpresa->value() == 0 || edtAlmoxarifado->value() == 0) {
        lblAlmoxarifado->setText(QStringLiteral("<Todos>"));
        return;
    }
    const std::optional<QString> nome = CamposCodigoSQL::NomeAlmoxarifado(CodigoEmpresa(edtEmpresa->value()),
                                                                          qint64(edtAlmoxarifado->value()));
    if (!nome) {
        Dialogs::current().warning(QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!"));
        edtAlmoxarifado->setFocus();
        lblAlmoxarifado->setText(QStringLiteral("<Todos>"));
        return;
    }
    lblAlmoxarifado->setText(*nome);
}

void TF_BloqueioProducao::edtLinhaProdExit()
{
    if (edtLinhaProd->value() == 0) {
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
        return;
    }
    // The line is looked up by its code alone, although its list is narrowed by the company.
    const std::optional<QString> d = CamposCodigoSQL::DescricaoLinhaProducao(qint64(edtLinhaProd->value()));
    if (!d) {
        Dialogs::current().warning(
            QStringLiteral("Linha de produção inválida ou não cadastrada no Sistema!"));
        edtLinhaProd->setFocus();
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
        return;
    }
    lblLinhaProd->setText(*d);
}

void TF_BloqueioProducao::edtOrdemProducaoExit()
{
    if (edtOrdemProducao->value() == 0) {
        txtOrdemProducao->setText(QStringLiteral("<Todas>"));
        return;
    }
    const std::optional<QString> d =
        CamposCodigoSQL::DescricaoOrdemProducao(qint64(edtOrdemProducao->value()));
    // As with the line, a refused code stays in the field and only the caption reverts.
    if (!d) {
        Dialogs::current().warning(
            QStringLiteral("Ordem de produção inválida ou não cadastrada no Sistema!"));
        edtOrdemProducao->setFocus();
        txtOrdemProducao->setText(QStringLiteral("<Todas>"));
        return;
    }
    txtOrdemProducao->setText(*d);
}

void TF_BloqueioProducao::edtRastreioOrigemExit()
{
    txtRastreioOrigem->setText(edtRastreioOrigem->value() <= 0 ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtSIFOrigemExit()
{
    txtSIFOrigem->setText(edtSIFOrigem->value() <= 0 ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtDocumentoExit()
{
    // The text fields test for emptiness instead, so a blank document means all documents.
    txtDocumento->setText(edtDocumento->text().isEmpty() ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtLoteOrigemExit()
{
    txtLoteOrigem->setText(edtLoteOrigem->text().isEmpty() ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtSetorResponsavelExit()
{
    // Delegates to the shared SaiSetorResponsavel, supplying this screen's widgets and its
    // empty-field caption.
    SaiSetorResponsavel(edtSetorResponsavel, Lbl_SetorResponsavel, QStringLiteral("<Todos>"));
}

void TF_BloqueioProducao::edtMotivoBloqueioExit()
{
    // The motive is checked against the blocking operation, matching the list its F3 opens.
    SaiMotivo(edtMotivoBloqueio, Lbl_MotivoBloqueio, QStringLiteral("<Todos>"),
              QStringLiteral("Motivo Bloqueio"), Operacao::Bloqueio);
}

// The checks run in this order: unknown order, order with no occurrence report, then order whose
// report differs from the one in Edt_BO. For example, with 12 in Edt_BO and an order of report 15,
// the third message ends "não pertence ao Boletim de Ocorrência 12.", while with 0 in Edt_BO any
// report passes.
void TF_BloqueioProducao::Edt_PedidoExit()
{
    if (Edt_Pedido->value() == 0) {
        Lbl_DescricaoPedido->setText(QStringLiteral("<Todos>"));
        return;
    }
    const auto pedido = CamposCodigoSQL::PedidoComBoletim(qint64(Edt_Pedido->value()));
    if (!pedido)
        RecusaCampo(QStringLiteral("Pedido inválido ou não cadastrado."), Lbl_DescricaoPedido, Edt_Pedido);
    if (!pedido->boletim)
        RecusaCampo(QStringLiteral("Pedido ") + Edt_Pedido->text() +
                        QStringLiteral(" não pertence a um Boletim de Ocorrência."),
                    Lbl_DescricaoPedido, Edt_Pedido);
    // Both sides are compared as qint64, the type of the report number the lookup returns.
    if (Edt_BO->value() != 0 && qint64(Edt_BO->value()) != *pedido->boletim)
        RecusaCampo(QStringLiteral("Pedido ") + Edt_Pedido->text() +
                        QStringLiteral(" não pertence ao Boletim de Ocorrência ") + Edt_BO->text() +
                        QStringLiteral("."),
                    Lbl_DescricaoPedido, Edt_Pedido);
    // The caption shows the issue date in the short date format, or only "Data Emissão " when the
    // order has no valid date.
    Lbl_DescricaoPedido->setText(
        QStringLiteral("Data Emissão ") +
        (pedido->emissao.isValid() ? pedido->emissao.date().toString(FormatoDataCurta) : QString()));
}

void TF_BloqueioProducao::Edt_BOExit()
{
    if (Edt_BO->value() == 0) {
        Lbl_DescricaoBO->setText(QStringLiteral("<Todos>"));
        return;
    }
    const auto boletim = CamposCodigoSQL::BoletimDeDevolucao(qint64(Edt_BO->value()));
    if (!boletim)
        RecusaCampo(QStringLiteral("Boletim de Ocorrência inválido ou não cadastrado."), Lbl_DescricaoBO,
                    Edt_BO);
    // When an order is typed, the report must name that same order, and a report with no order is
    // refused as well. With the order field at 0, this check is skipped.
    if (Edt_Pedido->value() != 0 && (!boletim->pedido || qint64(Edt_Pedido->value()) != *boletim->pedido))
        RecusaCampo(QStringLiteral("Boletim de Ocorrência ") + boletim->descricao +
                        QStringLiteral(" não pertence ao Pedido ") + Edt_Pedido->text() + QStringLiteral("."),
                    Lbl_DescricaoBO, Edt_BO);
    // After the order check, only reports of physical return are accepted; the caption then shows
    // the report's description.
    if (!boletim->recepcaoFisica)
        RecusaCampo(QStringLiteral("Boletim de Ocorrência ") + boletim->descricao +
                        QStringLiteral(" não é do tipo de Devolução Física."),
                    Lbl_DescricaoBO, Edt_BO);
    Lbl_DescricaoBO->setText(boletim->descricao);
}
