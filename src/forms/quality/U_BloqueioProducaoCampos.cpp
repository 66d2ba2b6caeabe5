// The code fields of the quality-control screen: exit rules, captions and lookup lists.
#include <data/AliasBanco.h>
#include <forms/quality/U_BloqueioProducao.h>

#include <data/U_Rotinas.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QApplication>

using platform::Dialogs;

namespace {

// "company equal to X unless 0": a condition written with plain decimal digits, or nothing.
QString empresaDe(const QString& coluna, int empresa)
{
    return empresa != 0 ? QStringLiteral(" AND %1 = %2").arg(coluna).arg(empresa) : QString();
}

QString sufixoDe(const QObject* controle)
{
    return controle->objectName().mid(3);
}

} // namespace

void TF_BloqueioProducao::ResolveCodigoCampo(QWidget* campo, const QString& sql)
{
    const QString sufixo = sufixoDe(campo);
    auto* legenda = findChild<QLabel*>(QStringLiteral("txt") + sufixo);
    auto* edit = qobject_cast<QLineEdit*>(campo);
    if (!legenda || !edit) return;
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty() || texto == QStringLiteral("0")) {
        QString placeholder;
        if (legenda == txtOrdemProducao || legenda == txtRecepcao)
            placeholder = QStringLiteral("<Todas>");
        else if (legenda == txtBO)
            placeholder = QStringLiteral("<Todos>");
        else
            placeholder =
                sufixo.endsWith(QLatin1Char('o')) ? QStringLiteral("<Todos>") : QStringLiteral("<Todas>");
        legenda->setText(placeholder);
        return;
    }
    if (sql.isEmpty()) return;
    platform::Query q(nullptr, AliasBanco);
    q.setText(sql);
    q.paramByName(QStringLiteral("CHAVE"))
        .setInteger(qint64(static_cast<platform::NumericEdit*>(campo)->value()));
    q.open();
    if (q.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! ") + sufixo + QStringLiteral(" não localizada") +
                                   QStringLiteral(".Por favor verifique."));
        legenda->clear();
        platform::abortSilently();
    }
    legenda->setText(platform::formatValue(q.fieldValue(QStringLiteral("DESCRICAO"))));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_BloqueioProducao::edtExit(QWidget* sender)
{
    QString sql;
    if (sender == edtEndereco)
        sql = QStringLiteral(
            "SELECT DESCRICAO FROM KELDA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = :CHAVE");
    else if (sender == edtCamara)
        sql = QStringLiteral(
            "SELECT DESCRICAO || ' - ' || CAST(CODIGO_CAMARA AS VARCHAR(20)) DESCRICAO FROM KELDA_MAT.CAMARA "
            "WHERE CODIGO_CAMARA = :CHAVE");
    else if (sender == edtPallet)
        sql = QStringLiteral("SELECT DATA_ABERTURA DESCRICAO FROM KELDA_PCP.PALLET WHERE ID_PALLET = :CHAVE");
    else if (sender == edtDestino)
        sql =
            QStringLiteral("SELECT '(' || SIGLA || ') ' || DESCRICAO DESCRICAO FROM KELDA_PEC.DESTINO_ABATE "
                           "WHERE TIPO_DESTINO = 'D' AND ATIVO = 1 AND ID_DESTINO_ABATE = :CHAVE");
    else if (sender == edtOrdemVenda)
        sql = QStringLiteral("SELECT OV.DESCRICAO FROM KELDA_VEN.ORDEM_VENDA OV JOIN KELDA_FIS.PAIS P ON "
                             "OV.PAIS_DESTINO = P.ID_PAIS "
                             "WHERE OV.ID_ORDEM_VENDA = :CHAVE") +
              empresaDe(QStringLiteral("OV.CODIGO_EMPRESA"), empresaCorrente);
    else if (sender == edtProduto)
        sql = QStringLiteral("SELECT DESCRICAO FROM KELDA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CHAVE");
    else if (sender == edtRecepcao || sender == edtOrdemRecebimento)
        sql = QStringLiteral("SELECT E.NOME DESCRICAO FROM KELDA_VEN.RECEPCAO_PRODUTO R "
                             "LEFT JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE WHERE "
                             "R.ID_RECEPCAO_PRODUTO = :CHAVE");
    else if (sender == edtBO)
        sql = QStringLiteral("SELECT B.DATA DESCRICAO FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV B "
                             "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE WHERE "
                             "B.ID_BOLETIM_OCORRENCIA_DEV = :CHAVE");
    ResolveCodigoCampo(sender, sql);
}

void TF_BloqueioProducao::AbrePesquisaCampo(QWidget* botao, const QString& sql)
{
    const QString sufixo = sufixoDe(botao);
    auto* btn = findChild<QWidget*>(QStringLiteral("btn") + sufixo);
    if (btn && !btn->isEnabled()) return;
    auto* campo = findChild<QLineEdit*>(QStringLiteral("edt") + sufixo);
    if (!campo) return;
    campo->setFocus();
    const QVariant valor = F_PesquisaGlobal5->Open(sql, 1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (valor.isNull()) return;
    campo->setText(platform::formatValue(valor));
    edtExit(campo);
}

void TF_BloqueioProducao::btnClick(QWidget* sender)
{
    const QString rastreio =
        QStringLiteral(" FROM KELDA_PCP.RECEPCAO_ITEM_RASTREADO IR"
                       " JOIN KELDA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO"
                       " LEFT JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE WHERE 1 = 1") +
        empresaDe(QStringLiteral("R.CODIGO_EMPRESA"), empresaCorrente) +
        (edtOrdemRecebimento->value() > 0 ? QStringLiteral(" AND IR.ID_RECEPCAO_PRODUTO = %1")
                                                .arg(TextoValor(edtOrdemRecebimento->value()))
                                          : QString());
    const QString fornecedor = QStringLiteral("E.CODIGO_ENTIDADE \"Fornecedor\", E.RAZAO_SOCIAL \"Razão "
                                              "Social\", E.CIDADE || '-' || E.UF \"Cidade\"");
    QString sql;
    if (sender == btnProduto)
        sql = QStringLiteral("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM "
                             "KELDA_VEN.PRODUTO ORDER BY DESCRICAO");
    else if (sender == btnCamara)
        sql = QStringLiteral("SELECT CODIGO_CAMARA \"Código\", DESCRICAO || ' - ' || CAST(CODIGO_CAMARA AS "
                             "VARCHAR(20)) \"Câmara\", "
                             "NUMERO_CAMARA \"Número Câmara\" FROM KELDA_MAT.CAMARA ORDER BY 2");
    else if (sender == btnEndereco)
        sql = QStringLiteral("SELECT EA.ID_ENDERECO_ALMOXARIFADO \"Código\", EA.DESCRICAO \"Descrição\" "
                             "FROM KELDA_MAT.ENDERECO_ALMOXARIFADO EA JOIN KELDA_MAT.ALMOXARIFADO AL "
                             "ON AL.CODIGO_ALMOXARIFADO = EA.CODIGO_ALMOXARIFADO WHERE 1 = 1") +
              empresaDe(QStringLiteral("AL.CODIGO_EMPRESA"), empresaCorrente) +
              (edtCamara->value() > 0
                   ? QStringLiteral(" AND EA.ID_CAMARA = %1").arg(TextoValor(edtCamara->value()))
                   : QString()) +
              QStringLiteral(" ORDER BY EA.ID_ENDERECO_ALMOXARIFADO");
    else if (sender == btnPallet)
        sql = QStringLiteral("SELECT ID_PALLET \"Código\", DATA_ABERTURA \"Data Abertura\" FROM "
                             "KELDA_PCP.PALLET ORDER BY DATA_ABERTURA DESC");
    else if (sender == btnDestino)
        sql = QStringLiteral("SELECT ID_DESTINO_ABATE \"Código\", SIGLA \"Sigla\", DESCRICAO \"Descrição\" "
                             "FROM KELDA_PEC.DESTINO_ABATE "
                             "WHERE TIPO_DESTINO = 'D' AND ATIVO = 1");
    else if (sender == btnOrdemVenda)
        sql = QStringLiteral("SELECT OV.ID_ORDEM_VENDA \"Código\", OV.DESCRICAO \"Descrição\" FROM "
                             "KELDA_VEN.ORDEM_VENDA OV "
                             "JOIN KELDA_FIS.PAIS P ON OV.PAIS_DESTINO = P.ID_PAIS WHERE 1 = 1") +
              empresaDe(QStringLiteral("OV.CODIGO_EMPRESA"), empresaCorrente) +
              QStringLiteral(" ORDER BY OV.DATA_CRIACAO DESC");
    else if (sender == btnRecepcao || sender == btnOrdemRecebimento)
        sql = QStringLiteral(
                  "SELECT R.ID_RECEPCAO_PRODUTO \"Recepção Produto\", R.DATA_RECEPCAO \"Data Recepção\", "
                  "R.NUMERO_NOTA_ENTRADA \"Nota Entrada\", E.CODIGO_ENTIDADE \"Fornecedor\", E.RAZAO_SOCIAL "
                  "\"Razão Social\" "
                  "FROM KELDA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = "
                  "R.ID_ENTIDADE "
                  "WHERE 1 = 1") +
              empresaDe(QStringLiteral("R.CODIGO_EMPRESA"), empresaCorrente) +
              QStringLiteral(" ORDER BY R.ID_RECEPCAO_PRODUTO DESC");
    else if (sender == btnBO)
        sql = QStringLiteral(
            "SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.CODIGO_CLIENTE \"Cliente\", "
            "C.RAZAO_SOCIAL \"Razão Social\" FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV B "
            "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE");
    else if (sender == btnRastreioOrigem)
        sql = QStringLiteral("SELECT IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", "
                             "IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                             "IR.DOCUMENTO \"Documento\", IR.SIF \"SIF\", IR.LOTE \"Lote\", ") +
              fornecedor + rastreio + QStringLiteral(" ORDER BY IR.ID_RECEPCAO_ITEM_RASTREADO DESC");
    else if (sender == btnDocumento)
        sql =
            QStringLiteral(
                "SELECT IR.DOCUMENTO \"Documento\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", IR.SIF \"SIF\", IR.LOTE \"Lote\", ") +
            fornecedor + rastreio + QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.DOCUMENTO");
    else if (sender == btnSIFOrigem)
        sql = QStringLiteral("SELECT IR.SIF \"SIF\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                             "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", IR.DOCUMENTO "
                             "\"Documento\", IR.LOTE \"Lote\", ") +
              fornecedor + rastreio + QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.SIF");
    else if (sender == btnLoteOrigem)
        sql = QStringLiteral("SELECT IR.LOTE \"Lote\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                             "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", IR.DOCUMENTO "
                             "\"Documento\", IR.SIF \"SIF\", ") +
              fornecedor + rastreio + QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.LOTE");
    if (sql.isEmpty()) return;
    AbrePesquisaCampo(sender, sql);
    // The origin-trace fields resolve nothing; their own exit rules set the caption.
    if (sender == btnRastreioOrigem)
        edtRastreioOrigemExit();
    else if (sender == btnSIFOrigem)
        edtSIFOrigemExit();
    else if (sender == btnDocumento)
        edtDocumentoExit();
    else if (sender == btnLoteOrigem)
        edtLoteOrigemExit();
}

void TF_BloqueioProducao::edtKeyDown(QWidget* sender, int key)
{
    if (key != Qt::Key_F3) return;
    const QString sufixo = sufixoDe(sender);
    auto* botao = findChild<QToolButton*>(QStringLiteral("btn") + sufixo);
    if (!botao) return;
    try {
        if (botao == btnOrdemProducao)
            btnOrdemProducaoClick();
        else
            btnClick(botao);
    } catch (...) {
        Dialogs::current().error(QStringLiteral("Falha na pesquisa do Campo (") + sufixo +
                                 QStringLiteral(")."));
    }
}

// ----- fields with their own rules -----------------------------------------------------------------

void TF_BloqueioProducao::edtEmpresaExit()
{
    if (edtEmpresa->value() == 0) {
        lblEmpresa->setText(QStringLiteral("<Todas>"));
        return;
    }
    const QVariant nome = BuscaDescricao(QStringLiteral("KELDA_FIS.Empresa"), QStringLiteral("Razao_Social"),
                                         QStringLiteral("Codigo_empresa"), edtEmpresa->value(), QString());
    if (nome.isNull()) {
        Dialogs::current().warning(QStringLiteral("Empresa não Encontrada!"));
        edtEmpresa->clear();
        lblEmpresa->clear();
        platform::abortSilently();
    }
    lblEmpresa->setText(nome.toString());
}

void TF_BloqueioProducao::edtEmpresaKeyDown(int key)
{
    if (key == Qt::Key_F3) btnEmpresa->click();
}

void TF_BloqueioProducao::btnEmpresaClick()
{
    edtEmpresa->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KELDA_FIS.EMPRESA "
            "WHERE permissao_empresa(CODIGO_EMPRESA) = 1 "
            "UNION ALL SELECT 0, '<Todas>' FROM DUAL ORDER BY 1"),
        1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtEmpresa->setValue(v.toDouble());
    edtEmpresaExit();
}

void TF_BloqueioProducao::edtAlmoxarifadoExit()
{
    if (edtEmpresa->value() == 0 || edtAlmoxarifado->value() == 0) {
        lblAlmoxarifado->setText(QStringLiteral("<Todos>"));
        return;
    }
    const QVariant nome =
        BuscaDescricao(QStringLiteral("KELDA_MAT.V_ALMOXARIFADO"), QStringLiteral("NOME"),
                       QStringLiteral("CODIGO_ALMOXARIFADO"), edtAlmoxarifado->value(),
                       QStringLiteral("CODIGO_EMPRESA = ") + TextoValor(edtEmpresa->value()));
    if (nome.isNull()) {
        Dialogs::current().warning(QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!"));
        edtAlmoxarifado->setFocus();
        lblAlmoxarifado->setText(QStringLiteral("<Todos>"));
        return;
    }
    lblAlmoxarifado->setText(nome.toString());
}

void TF_BloqueioProducao::edtAlmoxarifadoKeyDown(int key)
{
    if (key == Qt::Key_F3) btnAlmoxarifado->click();
}

void TF_BloqueioProducao::btnAlmoxarifadoClick()
{
    if (edtEmpresa->value() <= 0) {
        Dialogs::current().warning(
            QStringLiteral("A empresa deve ser informada para realizar esta pesquisa."));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    edtAlmoxarifado->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT codigo_almoxarifado \"Código\", nome \"Almoxarifado\" FROM KELDA_MAT.V_ALMOXARIFADO "
            "WHERE codigo_empresa = %1 ORDER BY codigo_almoxarifado")
            .arg(TextoValor(edtEmpresa->value())),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtAlmoxarifado->setValue(v.toDouble());
    edtAlmoxarifadoExit();
}

void TF_BloqueioProducao::edtLinhaProdExit()
{
    if (edtLinhaProd->value() == 0) {
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
        return;
    }
    const QVariant d = BuscaDescricao(QStringLiteral("KELDA_PCP.LINHA_PRODUCAO"), QStringLiteral("descricao"),
                                      QStringLiteral("id_linha_producao"), edtLinhaProd->value(), QString());
    if (d.isNull()) {
        Dialogs::current().warning(
            QStringLiteral("Linha de produção inválida ou não cadastrada no Sistema!"));
        edtLinhaProd->setFocus();
        lblLinhaProd->setText(QStringLiteral("<Todas>"));
        return;
    }
    lblLinhaProd->setText(d.toString());
}

void TF_BloqueioProducao::edtLinhaProdKeyDown(int key)
{
    if (key == Qt::Key_F3) btnLinhaProd->click();
}

void TF_BloqueioProducao::btnLinhaProdClick()
{
    edtLinhaProd->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT LP.ID_LINHA_PRODUCAO \"Código\", CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || "
            "LP.DESCRICAO "
            "\"Descrição\" FROM KELDA_PCP.LINHA_PRODUCAO LP WHERE LP.ATIVA = 1 "
            "AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)") +
            empresaDe(QStringLiteral("LP.CODIGO_EMPRESA"), int(edtEmpresa->value())) +
            QStringLiteral(" ORDER BY LP.ID_LINHA_PRODUCAO"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtLinhaProd->setValue(v.toDouble());
    edtLinhaProdExit();
}

void TF_BloqueioProducao::edtOrdemProducaoExit()
{
    if (edtOrdemProducao->value() == 0) {
        txtOrdemProducao->setText(QStringLiteral("<Todas>"));
        return;
    }
    const QVariant d = BuscaDescricao(QStringLiteral("KELDA_PCP.TABELA_PCP"), QStringLiteral("descricao"),
                                      QStringLiteral("id_tabela_pcp"), edtOrdemProducao->value(), QString());
    if (d.isNull()) {
        Dialogs::current().warning(
            QStringLiteral("Ordem de produção inválida ou não cadastrada no Sistema!"));
        edtOrdemProducao->setFocus();
        txtOrdemProducao->setText(QStringLiteral("<Todas>"));
        return;
    }
    txtOrdemProducao->setText(d.toString());
}

void TF_BloqueioProducao::btnOrdemProducaoClick()
{
    edtOrdemProducao->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT T.ID_TABELA_PCP \"Código\", T.DESCRICAO \"Descrição\", T.DATA_PROGRAMACAO \"Data "
            "Programação\", "
            "LP.DESCRICAO \"Linha Produção\" FROM KELDA_PCP.TABELA_PCP T "
            "JOIN KELDA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO "
            "WHERE LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)") +
            empresaDe(QStringLiteral("LP.CODIGO_EMPRESA"), int(edtEmpresa->value())) +
            QStringLiteral(" ORDER BY T.DATA_PROGRAMACAO DESC"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtOrdemProducao->setValue(v.toDouble());
    edtOrdemProducaoExit();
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
    txtDocumento->setText(edtDocumento->text().isEmpty() ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtLoteOrigemExit()
{
    txtLoteOrigem->setText(edtLoteOrigem->text().isEmpty() ? QStringLiteral("<Todos>") : QString());
}

void TF_BloqueioProducao::edtSetorResponsavelExit()
{
    if (edtSetorResponsavel->value() == 0) {
        Lbl_SetorResponsavel->setText(QStringLiteral("<Todos>"));
        return;
    }
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT CODIGO_SETOR, DESCRICAO, ID_SETOR_INDUSTRIA, COALESCE(ATIVO, 0) ATIVO"),
              QStringLiteral("  FROM KELDA_PCP.SETOR_INDUSTRIA WHERE CODIGO_SETOR = :CODIGO_SETOR")});
    q.paramByName(QStringLiteral("CODIGO_SETOR")).setFloat(edtSetorResponsavel->value());
    q.open();
    QString aviso;
    if (q.isEmpty())
        aviso = QStringLiteral("Setor Responsável inválido ou não cadastrado.");
    else if (q.asInteger(QStringLiteral("ATIVO")) == 0)
        aviso = QStringLiteral("Setor Responsável ") + q.asString(QStringLiteral("DESCRICAO")) +
                QStringLiteral(" inativo no sistema.");
    if (!aviso.isEmpty()) {
        Dialogs::current().warning(aviso);
        Lbl_SetorResponsavel->clear();
        if (edtSetorResponsavel->isEnabled() && edtSetorResponsavel->isVisible())
            edtSetorResponsavel->setFocus();
        platform::abortSilently();
    }
    Lbl_SetorResponsavel->setText(q.asString(QStringLiteral("DESCRICAO")));
}

void TF_BloqueioProducao::edtSetorResponsavelKeyDown(int key)
{
    if (key == Qt::Key_F3) btnSetorResponsavel->click();
}

void TF_BloqueioProducao::btnSetorResponsavelClick()
{
    edtSetorResponsavel->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT CODIGO_SETOR \"Código\", DESCRICAO \"Descrição\" FROM KELDA_PCP.SETOR_INDUSTRIA "
            "WHERE ATIVO = 1 ORDER BY CODIGO_SETOR"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtSetorResponsavel->setValue(v.toDouble());
    edtSetorResponsavelExit();
}

void TF_BloqueioProducao::edtMotivoBloqueioExit()
{
    if (edtMotivoBloqueio->value() == 0) {
        Lbl_MotivoBloqueio->setText(QStringLiteral("<Todos>"));
        return;
    }
    platform::Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("SELECT ID_MOTIVO_BLOQUEIO, DESCRICAO, TIPO, COALESCE(ATIVO, 0) ATIVO"),
         QStringLiteral(
             "  FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE CODIGO_MOTIVO_BLOQUEIO = :CODIGO_MOTIVO_BLOQUEIO")});
    q.paramByName(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")).setFloat(edtMotivoBloqueio->value());
    q.open();
    QString aviso;
    const QString descricao = q.isEmpty() ? QString() : q.asString(QStringLiteral("DESCRICAO"));
    if (q.isEmpty())
        aviso = QStringLiteral("Motivo Bloqueio inválido ou não cadastrado.");
    else if (q.asInteger(QStringLiteral("ATIVO")) == 0)
        aviso = QStringLiteral("Motivo Bloqueio ") + descricao + QStringLiteral(" inativo no sistema.");
    else if (q.asString(QStringLiteral("TIPO")) != QStringLiteral("B"))
        aviso =
            QStringLiteral("Motivo Bloqueio ") + descricao + QStringLiteral(" não é do tipo de Bloqueio.");
    if (!aviso.isEmpty()) {
        Dialogs::current().warning(aviso);
        Lbl_MotivoBloqueio->clear();
        if (edtMotivoBloqueio->isEnabled() && edtMotivoBloqueio->isVisible()) edtMotivoBloqueio->setFocus();
        platform::abortSilently();
    }
    Lbl_MotivoBloqueio->setText(descricao);
}

void TF_BloqueioProducao::edtMotivoBloqueioKeyDown(int key)
{
    if (key == Qt::Key_F3) btnMotivoBloqueio->click();
}

void TF_BloqueioProducao::btnMotivoBloqueioClick()
{
    edtMotivoBloqueio->setFocus();
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT CODIGO_MOTIVO_BLOQUEIO \"Código\", DESCRICAO \"Descrição\" FROM "
                       "KELDA_PCP.MOTIVO_BLOQUEIO "
                       "WHERE ATIVO = 1 AND TIPO = 'B' ORDER BY CODIGO_MOTIVO_BLOQUEIO"),
        1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QString());
    if (v.isNull()) return;
    edtMotivoBloqueio->setValue(v.toDouble());
    edtMotivoBloqueioExit();
}
