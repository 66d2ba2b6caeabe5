// The documents and returns tabs of the quality-control screen: their queries, filters and fields.
#include <data/AliasBanco.h>
#include <forms/quality/U_BloqueioProducao.h>

#include <data/U_Rotinas.h>
#include <data/quality/ConsultaDocumentos.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

using platform::Dialogs;

namespace {

void foca(QWidget* w)
{
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// The date range checks both tabs share, each warning ending the opening silently; the range when the
// box is ticked and the dates are in order, none when it is not ticked.
Periodo PeriodoVerificado(QCheckBox* caixa, platform::DateEdit* ini, platform::DateEdit* fim)
{
    if (!caixa->isChecked()) return {};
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
    if (ini->date() > fim->date()) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! A Data Bloqueio Final deverá ser maior ou igual "
                                                  "a Data Bloqueio Inicial. Por favor verifique."));
        foca(fim);
        platform::abortSilently();
    }
    return {ini->date(), fim->date()};
}

void AvisaDocumentoVazio(QCheckBox* caixa, const QString& documento, const QString& operador)
{
    if (caixa->isChecked() && documento.trimmed().isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Atenção! Favor informar o documento para a opção \"") +
                                   operador + QStringLiteral("\"."));
        platform::abortSilently();
    }
}

QString Digitos(double valor)
{
    return QString::number(qint64(valor));
}

} // namespace

void TF_BloqueioProducao::MontaConsultasDocumentos()
{
    Qr_Bloqueio_Lote_Entrada->setSql(ConsultaDocumentosSQL());
    Qr_Bloqueio_Lote_Entrada->beforeOpen = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaBeforeOpen(); };
    Qr_Bloqueio_Lote_Entrada->afterOpen = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaAfterOpen(); };
    Qr_Bloqueio_Lote_Entrada->afterClose = [this](platform::Query&) { Qr_Bloqueio_Lote_EntradaAfterClose(); };
    Qr_Bloqueio_Devolucao->setSql(ConsultaDevolucoesSQL());
    Qr_Bloqueio_Devolucao->beforeOpen = [this](platform::Query&) { Qr_Bloqueio_DevolucaoBeforeOpen(); };
    Qr_Bloqueio_Devolucao->afterOpen = [this](platform::Query&) { Qr_Bloqueio_DevolucaoAfterOpen(); };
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
    connect(SpB_PedidoDevolucao, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpB_PedidoDevolucaoClick));
    connect(SpB_BODevolucao, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::SpB_BODevolucaoClick));

    const auto saidas = {
        std::pair<QWidget*, std::function<void()>>{Edt_Documento, [this] { Edt_DocumentoExit(); }},
        {Edt_DocumentoDevolucao, [this] { Edt_DocumentoDevolucaoExit(); }},
        {Edt_Pedido, [this] { Edt_PedidoExit(); }},
        {Edt_BO, [this] { Edt_BOExit(); }}};
    // The screen already sees every event of its fields (it filters the application's events).
    for (const auto& [campo, regra] : saidas)
        m_saidas.insert(campo, regra);
    m_teclas.insert(Edt_Pedido, [this](int key) { Edt_PedidoKeyDown(key); });
    m_teclas.insert(Edt_BO, [this](int key) { Edt_BOKeyDown(key); });
}

// ----- documents tab -----------------------------------------------------------------------------

void TF_BloqueioProducao::Qr_Bloqueio_Lote_EntradaBeforeOpen()
{
    if (Empresa() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    FiltroDocumentos f;
    f.periodo = PeriodoVerificado(CkB_DataBloqueio, Edt_DataBloqueioInicio, Edt_DataBloqueioFinal);
    f.empresa = Empresa();
    f.setor = qint64(edtSetorResponsavel->value());
    f.motivo = qint64(edtMotivoBloqueio->value());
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
    B_ConsultaEtiqueta->setEnabled(false);
    // The open-block condition leaves DATA_DESBLOQUEIO empty on every row: nothing to block here.
    B_Bloquear->setEnabled(linhas && !q.isNull(QStringLiteral("DATA_DESBLOQUEIO")));
    B_Desbloquear->setEnabled(linhas && !q.isNull(QStringLiteral("DATA_BLOQUEIO")));
    Spb_DetalhesDocumentosBloqueio->setEnabled(linhas);
}

void TF_BloqueioProducao::Qr_Bloqueio_Lote_EntradaAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesDocumentosBloqueio->setEnabled(false);
    MostraTotais(Lbl_QtdeDocumentoSelecionado, Lbl_PesoDocumentoSelecionado, 0, 0);
}

void TF_BloqueioProducao::CkB_DataBloqueioClick()
{
    if (CkB_DataBloqueio->isChecked()) {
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

void TF_BloqueioProducao::Edt_DocumentoExit()
{
    if (!Edt_Documento->text().trimmed().isEmpty()) B_LocalizarClick();
}

// ----- returns tab -------------------------------------------------------------------------------

void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoBeforeOpen()
{
    if (Empresa() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    FiltroDevolucoes f;
    f.periodo = PeriodoVerificado(CkB_Periodo, Edt_PeriodoInicio, Edt_PeriodoFinal);
    f.empresa = Empresa();
    f.boletim = qint64(Edt_BO->value());
    f.pedido = qint64(Edt_Pedido->value());
    f.comparacao =
        ComparacaoDoOperador(Edt_DocumentoDevolucao->text(), ComboOperadorDevolucao->currentText());
    AvisaDocumentoVazio(CkB_DocumentoDevolucao, Edt_DocumentoDevolucao->text(),
                        ComboOperadorDevolucao->currentText());
    f.documento = Edt_DocumentoDevolucao->text();
    f.situacao = SituacaoDevolucao(RdG_SituacaoDevolucao->itemIndex());
    PreparaConsultaDevolucoes(*Qr_Bloqueio_Devolucao, f);
}

void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoAfterOpen()
{
    platform::Query& q = *Qr_Bloqueio_Devolucao;
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    // Something left to release on the first row.
    const bool pendente = !q.isEmpty() && q.asInteger(QStringLiteral("QTDE_ETIQUETAS_DESBLOQUEADA")) !=
                                              q.asInteger(QStringLiteral("QTDE_ETIQUETAS"));
    B_Desbloquear->setEnabled(pendente);
    Spb_DetalhesDevolucaoBloqueio->setEnabled(pendente);
}

void TF_BloqueioProducao::Qr_Bloqueio_DevolucaoAfterClose()
{
    B_ConsultaEtiqueta->setEnabled(false);
    B_Bloquear->setEnabled(false);
    B_Desbloquear->setEnabled(false);
    Spb_DetalhesDevolucaoBloqueio->setEnabled(false);
    MostraTotais(Lbl_QtdeDevolucaoSelecionado, Lbl_PesoDevolucaoSelecionado, 0, 0);
}

void TF_BloqueioProducao::RdG_SituacaoDevolucaoClick()
{
    Qr_Bloqueio_Devolucao->close();
    if (Empresa() != 0) B_LocalizarClick();
}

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

void TF_BloqueioProducao::Edt_DocumentoDevolucaoExit()
{
    if (!Edt_DocumentoDevolucao->text().trimmed().isEmpty()) B_LocalizarClick();
}

void TF_BloqueioProducao::Edt_PedidoExit()
{
    if (Edt_Pedido->value() == 0) {
        Lbl_DescricaoPedido->setText(QStringLiteral("<Todos>"));
        return;
    }
    platform::Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO, O.ID_BOLETIM_OCORRENCIA_DEV, P.DATA_EMISSAO"),
         QStringLiteral("  FROM KELDA_VEN.PEDIDO P"),
         QStringLiteral("  JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"),
         QStringLiteral(
             "  LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV O ON O.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"),
         QStringLiteral(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
         QStringLiteral(" ORDER BY O.ID_BOLETIM_OCORRENCIA_DEV")});
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setFloat(Edt_Pedido->value());
    q.open();
    QString aviso;
    if (q.isEmpty())
        aviso = QStringLiteral("Pedido inválido ou não cadastrado.");
    else if (q.isNull(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")))
        aviso = QStringLiteral("Pedido ") + Edt_Pedido->text() +
                QStringLiteral(" não pertence a um Boletim de Ocorrência.");
    else if (Edt_BO->value() != 0 &&
             Edt_BO->value() != q.asFloat(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")))
        aviso = QStringLiteral("Pedido ") + Edt_Pedido->text() +
                QStringLiteral(" não pertence ao Boletim de Ocorrência ") + Edt_BO->text() +
                QStringLiteral(".");
    if (!aviso.isEmpty()) {
        Dialogs::current().warning(aviso);
        Lbl_DescricaoPedido->clear();
        foca(Edt_Pedido);
        platform::abortSilently();
    }
    const QDateTime emissao = q.asDateTime(QStringLiteral("DATA_EMISSAO"));
    Lbl_DescricaoPedido->setText(QStringLiteral("Data Emissão ") +
                                 (emissao.isValid() ? emissao.date().toString(FormatoDataCurta) : QString()));
}

void TF_BloqueioProducao::Edt_PedidoKeyDown(int key)
{
    if (key == Qt::Key_F3) SpB_PedidoDevolucao->click();
}

void TF_BloqueioProducao::SpB_PedidoDevolucaoClick()
{
    Edt_Pedido->setFocus();
    const QString boletim =
        Edt_BO->value() != 0
            ? QStringLiteral(" WHERE O.ID_BOLETIM_OCORRENCIA_DEV = ") + Digitos(Edt_BO->value())
            : QStringLiteral(" WHERE O.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL");
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.CODIGO_CLIENTE \"Cliente\", C.RAZAO_SOCIAL \"Razão "
            "Social\", "
            "C.NOME_FANTAZIA \"Fantasia\" FROM KELDA_VEN.PEDIDO P "
            "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
            "LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV O ON O.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO") +
            boletim + QStringLiteral(" ORDER BY P.DATA_EMISSAO DESC, P.SEQUENCIAL_PEDIDO"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    Edt_Pedido->setValue(v.toDouble());
    Edt_PedidoExit();
}

void TF_BloqueioProducao::Edt_BOExit()
{
    if (Edt_BO->value() == 0) {
        Lbl_DescricaoBO->setText(QStringLiteral("<Todos>"));
        return;
    }
    platform::Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("SELECT BO.SEQUENCIAL_PEDIDO,"), QStringLiteral("       BO.OPERACAO,"),
         QStringLiteral(
             "       'Pedido: ' || COALESCE(CAST(BO.SEQUENCIAL_PEDIDO AS VARCHAR(20)), '') || ' - ' ||"),
         QStringLiteral("       CASE WHEN BO.OPERACAO = 'I' THEN 'Integral' ELSE 'Parcial' END DESCRICAO,"),
         QStringLiteral("       BO.CODIGO_CLIENTE,"),
         QStringLiteral("       COALESCE(BO.GERA_RECEPCAO_FISICA, 0) GERA_RECEPCAO_FISICA"),
         QStringLiteral("  FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO"),
         QStringLiteral(" WHERE BO.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV")});
    q.paramByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setFloat(Edt_BO->value());
    q.open();
    QString aviso;
    const QString descricao = q.isEmpty() ? QString() : q.asString(QStringLiteral("DESCRICAO"));
    if (q.isEmpty())
        aviso = QStringLiteral("Boletim de Ocorrência inválido ou não cadastrado.");
    else if (Edt_Pedido->value() != 0 &&
             (q.isNull(QStringLiteral("SEQUENCIAL_PEDIDO")) ||
              Edt_Pedido->value() != q.asFloat(QStringLiteral("SEQUENCIAL_PEDIDO"))))
        aviso = QStringLiteral("Boletim de Ocorrência ") + descricao +
                QStringLiteral(" não pertence ao Pedido ") + Edt_Pedido->text() + QStringLiteral(".");
    else if (q.asInteger(QStringLiteral("GERA_RECEPCAO_FISICA")) == 0)
        aviso = QStringLiteral("Boletim de Ocorrência ") + descricao +
                QStringLiteral(" não é do tipo de Devolução Física.");
    if (!aviso.isEmpty()) {
        Dialogs::current().warning(aviso);
        Lbl_DescricaoBO->clear();
        foca(Edt_BO);
        platform::abortSilently();
    }
    Lbl_DescricaoBO->setText(descricao);
}

void TF_BloqueioProducao::Edt_BOKeyDown(int key)
{
    if (key == Qt::Key_F3) SpB_BODevolucao->click();
}

void TF_BloqueioProducao::SpB_BODevolucaoClick()
{
    Edt_BO->setFocus();
    const QString pedido = Edt_Pedido->value() != 0
                               ? QStringLiteral(" AND BO.SEQUENCIAL_PEDIDO = ") + Digitos(Edt_Pedido->value())
                               : QString();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT BO.ID_BOLETIM_OCORRENCIA_DEV \"Número\", BO.DATA \"Data\", BO.SEQUENCIAL_PEDIDO "
            "\"Pedido\", "
            "BO.CODIGO_CLIENTE \"Cliente\", C.RAZAO_SOCIAL \"Razão Social\", C.NOME_FANTAZIA \"Fantasia\" "
            "FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO "
            "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = BO.CODIGO_CLIENTE "
            "WHERE BO.GERA_RECEPCAO_FISICA = 1") +
            pedido +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM KELDA_VEN.LOTE_DEVOLUCAO LD "
                           "WHERE LD.ID_BOLETIM_OCORRENCIA_DEV = BO.ID_BOLETIM_OCORRENCIA_DEV) "
                           "ORDER BY BO.DATA DESC, BO.ID_BOLETIM_OCORRENCIA_DEV"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    Edt_BO->setValue(v.toDouble());
    Edt_BOExit();
}
