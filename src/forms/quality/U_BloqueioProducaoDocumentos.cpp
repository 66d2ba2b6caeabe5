// The documents and returns tabs of the quality-control screen: their queries, filters and fields.
#include <forms/quality/U_BloqueioProducao.h>

#include <data/U_Rotinas.h>
#include <data/U_SecoesSQL.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

using platform::Dialogs;

namespace {

// The document filter shared by both tabs. OPERACAO: 0 contains, 1 starts with, 2 ends with, 3 equals,
// above 3 no condition, negative nothing. The operator's text only ever travels as the bound
// NUMERO_DOCUMENTO; it is matched with LIKE, so its own % and _ act as wildcards there.
QStringList CondicaoDocumento()
{
    return {
        QStringLiteral("           AND ((CAST(:OPERACAO AS INTEGER) = 0"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE ('%' || CAST(:NUMERO_DOCUMENTO AS TEXT) || '%'))"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 1"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE (CAST(:NUMERO_DOCUMENTO AS TEXT) || '%'))"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 2"),
        QStringLiteral(
            "                 AND B.NUMERO_DOCUMENTO LIKE ('%' || CAST(:NUMERO_DOCUMENTO AS TEXT)))"),
        QStringLiteral("             OR (CAST(:OPERACAO AS INTEGER) = 3"),
        QStringLiteral("                 AND B.NUMERO_DOCUMENTO = CAST(:NUMERO_DOCUMENTO AS TEXT))"),
        QStringLiteral("             OR CAST(:OPERACAO AS INTEGER) > 3)"),
    };
}

// The inner query's opening and the block record's columns, with its sector's and motive's, that both
// tabs list.
QStringList ColunasDoBloqueio()
{
    return {
        QStringLiteral("  FROM (SELECT CAST(0 AS INTEGER) SELECIONADO,"),
        QStringLiteral("               B.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("               B.CODIGO_EMPRESA,"),
        QStringLiteral("               B.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("               SETOR.CODIGO_SETOR,"),
        QStringLiteral("               SETOR.DESCRICAO DESCRICAO_SETOR,"),
        QStringLiteral("               B.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               MOTIVO.DESCRICAO DESCRICAO_MOTIVO,"),
        QStringLiteral("               B.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("               B.NUMERO_DOCUMENTO,"),
        QStringLiteral("               B.OBSERVACAO,"),
        QStringLiteral("               B.USUARIO_BLOQUEIO,"),
        QStringLiteral("               B.DATA_BLOQUEIO,"),
        QStringLiteral("               B.PARECER_DESBLOQUEIO,"),
        QStringLiteral("               B.USUARIO_DESBLOQUEIO,"),
        QStringLiteral("               B.DATA_DESBLOQUEIO,"),
    };
}

// The sector and motive of block record B.
QStringList JuncoesMotivoSetor()
{
    return {
        QStringLiteral("          JOIN KELDA_PCP.MOTIVO_BLOQUEIO MOTIVO ON B.ID_MOTIVO_BLOQUEIO = "
                       "MOTIVO.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("          JOIN KELDA_PCP.SETOR_INDUSTRIA SETOR ON B.ID_SETOR_INDUSTRIA = "
                       "SETOR.ID_SETOR_INDUSTRIA"),
    };
}

QStringList ConsultaDocumentosSQL()
{
    QStringList sql{QStringLiteral("SELECT DISTINCT TMP.*")};
    sql << ColunasDoBloqueio();
    sql << QStringList{
        // Every history row of a block carries the block's totals; the outer DISTINCT keeps one row.
        QStringLiteral(
            "               SUM(LE.PESO) OVER (PARTITION BY B.ID_BLOQUEIO_LOTE_ENTRADA) PESO_ETIQUETAS,"),
        QStringLiteral("               COUNT(HBLE.ID_HIST_BLOQUEIO_LOTE_ENTRADA) OVER (PARTITION BY "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA) QTDE_ETIQUETAS"),
        QStringLiteral("          FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        QStringLiteral("          JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HBLE ON "
                       "HBLE.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral(
            "          JOIN KELDA_PCP.LOTE_ENTRADA LE ON HBLE.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
    };
    sql << JuncoesMotivoSetor();
    sql << QStringList{
        QStringLiteral("         WHERE (COALESCE(CAST(:CODIGO_MOTIVO_BLOQUEIO AS NUMERIC), 0) = 0"),
        QStringLiteral(
            "                OR MOTIVO.CODIGO_MOTIVO_BLOQUEIO = CAST(:CODIGO_MOTIVO_BLOQUEIO AS NUMERIC))"),
        QStringLiteral("           AND (COALESCE(CAST(:CODIGO_SETOR AS NUMERIC), 0) = 0"),
        QStringLiteral("                OR SETOR.CODIGO_SETOR = CAST(:CODIGO_SETOR AS NUMERIC))"),
        QStringLiteral("           AND EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral(
            "                        WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA)"),
        QStringLiteral("           AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)"),
        // With blocking by return switched on, return blocks belong to the returns tab.
        QStringLiteral("           AND (CAST(:ATIVA_BLOQUEIO_DEVOLUCAO AS INTEGER) <> 1 OR "
                       "B.ID_BOLETIM_OCORRENCIA_DEV IS NULL)"),
    };
    sql << CondicaoDocumento();
    sql << QStringList{
        QStringLiteral("           AND B.DATA_DESBLOQUEIO IS NULL"),
        QStringLiteral("           AND LE.CANCELADO = 0"),
        QStringLiteral("           /*P_DATA_BLOQUEIO(I)*/ AND B.DATA_BLOQUEIO BETWEEN :DATA_BLOQUEIO_INI AND "
                       "soma_dias(:DATA_BLOQUEIO_FIM, 0.99999) /*P_DATA_BLOQUEIO(F)*/"),
        QStringLiteral("       ) TMP"),
        QStringLiteral(" WHERE 1 = 1"),
        QStringLiteral(" ORDER BY TMP.DATA_BLOQUEIO, TMP.CODIGO_EMPRESA"),
    };
    return sql;
}

QStringList ConsultaDevolucoesSQL()
{
    QStringList sql{
        QStringLiteral("SELECT TMP.SELECIONADO,"),
        QStringLiteral("       TMP.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("       TMP.CODIGO_EMPRESA,"),
        QStringLiteral("       TMP.ID_SETOR_INDUSTRIA,"),
        QStringLiteral("       TMP.CODIGO_SETOR,"),
        QStringLiteral("       TMP.DESCRICAO_SETOR,"),
        QStringLiteral("       TMP.ID_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       TMP.CODIGO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("       TMP.DESCRICAO_MOTIVO,"),
        QStringLiteral("       TMP.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("       TMP.NUMERO_DOCUMENTO,"),
        QStringLiteral("       TMP.OBSERVACAO,"),
        QStringLiteral("       TMP.USUARIO_BLOQUEIO,"),
        QStringLiteral("       TMP.DATA_BLOQUEIO,"),
        QStringLiteral("       TMP.PARECER_DESBLOQUEIO,"),
        QStringLiteral("       TMP.USUARIO_DESBLOQUEIO,"),
        QStringLiteral("       TMP.DATA_DESBLOQUEIO,"),
        QStringLiteral("       TMP.SITUACAO,"),
        QStringLiteral("       CASE WHEN TMP.SITUACAO = 0 THEN 'Pendente de análise' ELSE 'Analisado' END "
                       "SITUACAO_DESCRICAO,"),
        QStringLiteral("       TMP.QTDE_ETIQUETAS,"),
        QStringLiteral("       TMP.QTDE_ETIQUETAS_DESBLOQUEADA,"),
        QStringLiteral("       TMP.PESO_ETIQUETAS,"),
        QStringLiteral("       CASE WHEN TMP.QTDE_ETIQUETAS_DESBLOQUEADA = 0 THEN 'Não liberado'"),
        QStringLiteral(
            "            WHEN TMP.QTDE_ETIQUETAS_DESBLOQUEADA <> TMP.QTDE_ETIQUETAS THEN 'Liberado parcial'"),
        QStringLiteral("            ELSE 'Liberado Integral' END RESULTADO,"),
        QStringLiteral("       TMP.CODIGO_CLIENTE,"),
        QStringLiteral("       TMP.RAZAO_CLIENTE,"),
        QStringLiteral("       TMP.NOME_FANTASIA_CLIENTE,"),
        QStringLiteral("       TMP.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("       TMP.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       TMP.NOTA_ENTRADA,"),
        QStringLiteral("       TMP.SERIE,"),
        QStringLiteral("       TMP.ESPECIE,"),
        QStringLiteral("       TMP.SEQUENCIAL_NOTA_SAIDA,"),
        QStringLiteral("       TMP.ID_ARMAZEM_EXPORTACAO,"),
        QStringLiteral("       TMP.ID_REMESSA_ARMAZENAGEM"),
    };
    sql << ColunasDoBloqueio();
    sql << QStringList{
        QStringLiteral("               CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN 0 ELSE 1 END SITUACAO,"),
        QStringLiteral("               (SELECT COUNT(DISTINCT H.ID_LOTE_ENTRADA)"),
        QStringLiteral("                  FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                 WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA) "
                       "QTDE_ETIQUETAS,"),
        QStringLiteral("               (SELECT COUNT(DISTINCT H.ID_LOTE_ENTRADA)"),
        QStringLiteral("                  FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                 WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                   AND H.BLOQUEADO = 0) QTDE_ETIQUETAS_DESBLOQUEADA,"),
        // Weight of the labels this block still holds, each label once: blocked by it, still flagged, and
        // not released from it.
        QStringLiteral("               (SELECT SUM(LE.PESO)"),
        QStringLiteral("                  FROM KELDA_PCP.LOTE_ENTRADA LE"),
        QStringLiteral("                 WHERE LE.ID_LOTE_ENTRADA IN (SELECT H.ID_LOTE_ENTRADA FROM "
                       "KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("                                               WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                                                 AND H.BLOQUEADO = 1)"),
        QStringLiteral("                   AND COALESCE(LE.BLOQUEADO, 0) = 1"),
        QStringLiteral(
            "                   AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HD"),
        QStringLiteral("                                    WHERE HD.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                                      AND HD.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
        QStringLiteral("                                      AND HD.BLOQUEADO = 0)) PESO_ETIQUETAS,"),
        QStringLiteral("               BO_DEV.CODIGO_CLIENTE,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_PEDIDO,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("               BO_DEV.SEQUENCIAL_NOTA_SAIDA,"),
        QStringLiteral("               BO_DEV.ID_ARMAZEM_EXPORTACAO,"),
        QStringLiteral("               BO_DEV.ID_REMESSA_ARMAZENAGEM,"),
        QStringLiteral("               NT.NOTA_ENTRADA,"),
        QStringLiteral("               NT.SERIE,"),
        QStringLiteral("               NT.ESPECIE,"),
        QStringLiteral("               C.RAZAO_SOCIAL RAZAO_CLIENTE,"),
        QStringLiteral("               C.NOME_FANTAZIA NOME_FANTASIA_CLIENTE"),
        QStringLiteral("          FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
    };
    sql << JuncoesMotivoSetor();
    sql << QStringList{
        QStringLiteral("          JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO_DEV ON "
                       "B.ID_BOLETIM_OCORRENCIA_DEV = BO_DEV.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("          JOIN KELDA_FIN.CLIENTE C ON BO_DEV.CODIGO_CLIENTE = C.CODIGO_CLIENTE"),
        QStringLiteral("          LEFT JOIN KELDA_MAT.NOTA_ENTRADA NT ON BO_DEV.SEQUENCIAL_NOTA_ENTRADA = "
                       "NT.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("         WHERE (COALESCE(CAST(:SEQUENCIAL_PEDIDO AS NUMERIC), 0) = 0"),
        QStringLiteral("                OR BO_DEV.SEQUENCIAL_PEDIDO = CAST(:SEQUENCIAL_PEDIDO AS NUMERIC))"),
        QStringLiteral("           AND (COALESCE(CAST(:ID_BOLETIM_OCORRENCIA_DEV AS NUMERIC), 0) = 0"),
        QStringLiteral(
            "                OR B.ID_BOLETIM_OCORRENCIA_DEV = CAST(:ID_BOLETIM_OCORRENCIA_DEV AS NUMERIC))"),
        QStringLiteral("           AND B.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)"),
    };
    sql << CondicaoDocumento();
    sql << QStringList{
        QStringLiteral("           /*P_DATA_BLOQUEIO(I)*/ AND B.DATA_BLOQUEIO BETWEEN :DATA_BLOQUEIO_INI AND "
                       "soma_dias(:DATA_BLOQUEIO_FIM, 0.99999) /*P_DATA_BLOQUEIO(F)*/"),
        QStringLiteral("       ) TMP"),
        // Released blocks stay listed: they are the analysed ones.
        QStringLiteral(" WHERE (COALESCE(TMP.SITUACAO, 0) = CAST(:SITUACAO AS INTEGER) OR CAST(:SITUACAO AS "
                       "INTEGER) = 2)"),
        QStringLiteral(" ORDER BY TMP.DATA_BLOQUEIO, TMP.CODIGO_EMPRESA"),
    };
    return sql;
}

void foca(QWidget* w)
{
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// Position of the operator caption in the fixed list, -1 when it is none of them; 4 (no condition)
// without a document.
int OperacaoDocumento(const QString& documento, const QString& operador)
{
    if (documento.trimmed().isEmpty()) return 4;
    static const QStringList operadores{QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                        QStringLiteral("Finalizado"), QStringLiteral("=")};
    return int(operadores.indexOf(operador));
}

// The date range checks both tabs share; with valid dates the section is switched on and its dates set.
void AplicaPeriodo(platform::Query& q, QCheckBox* caixa, platform::DateEdit* ini, platform::DateEdit* fim)
{
    if (!caixa->isChecked()) return;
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
    AtivaSecoesSQL(q, {QStringLiteral("P_DATA_BLOQUEIO")}, true);
    q.paramByName(QStringLiteral("DATA_BLOQUEIO_INI")).setDate(ini->date());
    q.paramByName(QStringLiteral("DATA_BLOQUEIO_FIM")).setDate(fim->date());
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
    platform::Query& q = *Qr_Bloqueio_Lote_Entrada;
    if (edtEmpresa->value() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    AtivaSecoesSQL(q, {QStringLiteral("P_DATA_BLOQUEIO")}, false);
    AplicaPeriodo(q, CkB_DataBloqueio, Edt_DataBloqueioInicio, Edt_DataBloqueioFinal);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(edtEmpresa->value());
    q.paramByName(QStringLiteral("CODIGO_SETOR")).setFloat(edtSetorResponsavel->value());
    q.paramByName(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")).setFloat(edtMotivoBloqueio->value());
    const int operacao = OperacaoDocumento(Edt_Documento->text(), ComboOperador->currentText());
    AvisaDocumentoVazio(CkB_Documentos, Edt_Documento->text(), ComboOperador->currentText());
    q.paramByName(QStringLiteral("OPERACAO")).setInteger(operacao);
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setText(Edt_Documento->text());
    q.paramByName(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")).setInteger(V_AtivaBloqueioDevolucao);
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
    platform::Query& q = *Qr_Bloqueio_Devolucao;
    if (edtEmpresa->value() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        edtEmpresa->setFocus();
        platform::abortSilently();
    }
    AtivaSecoesSQL(q, {QStringLiteral("P_DATA_BLOQUEIO")}, false);
    AplicaPeriodo(q, CkB_Periodo, Edt_PeriodoInicio, Edt_PeriodoFinal);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(edtEmpresa->value());
    q.paramByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setFloat(Edt_BO->value());
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setFloat(Edt_Pedido->value());
    const int operacao =
        OperacaoDocumento(Edt_DocumentoDevolucao->text(), ComboOperadorDevolucao->currentText());
    AvisaDocumentoVazio(CkB_DocumentoDevolucao, Edt_DocumentoDevolucao->text(),
                        ComboOperadorDevolucao->currentText());
    q.paramByName(QStringLiteral("OPERACAO")).setInteger(operacao);
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setText(Edt_DocumentoDevolucao->text());
    q.paramByName(QStringLiteral("SITUACAO")).setInteger(RdG_SituacaoDevolucao->itemIndex());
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
    if (edtEmpresa->value() != 0) B_LocalizarClick();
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
    platform::Query q;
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
    platform::Query q;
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
