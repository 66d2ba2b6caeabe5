// The block and unblock commands of the quality-control screen.
#include <forms/quality/U_BloqueioProducao.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>

#include <data/U_Rotinas.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Database.h>
#include <platform/widgets/Dialogs.h>

#include <memory>

using platform::Dialogs;

bool TF_BloqueioProducao::GravaSelecaoClausulaIn(const QString& op)
{
    // The key list is per session: nobody else sees it half filled, so one transaction fills it
    // (one flush to disk instead of one per label), with the same rows as inserting one by one.
    platform::Transaction transacao(platform::Database::byAlias(QStringLiteral("Data_Base")));
    LimpaClausulaIn(1);
    LimpaClausulaIn(9);
    QList<QVariant> chaves;
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    if (aba == TbS_Etiquetas) {
        platform::Query* q = Q_LoteEntrada;
        const int linhaAtual = q->recNo();
        cxGridLoteEntrada->expandAll();
        const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
        const int cStatus = q->fieldIndex(QStringLiteral("STATUS"));
        const int cId = q->fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
        // The query's rows, not the grid's: rows the grid's own filter hides take part.
        for (int linha = 0; linha < q->recordCount(); ++linha) {
            if (q->value(linha, cSel).toInt() != 1) continue;
            if (op != QStringLiteral("D")) {
                const QString status = q->value(linha, cStatus).toString().toUpper();
                if (status != QStringLiteral("PRODUZIDA") && status != QStringLiteral("DEVOLVIDA") &&
                    status != QStringLiteral("RECEPCIONADA")) {
                    // The labels before the refused one stay in the list.
                    InsereClausulaIn(1, chaves);
                    transacao.commit();
                    q->moveTo(linha);
                    return false;
                }
            }
            chaves << QVariant(q->value(linha, cId).toDouble());
        }
        InsereClausulaIn(1, chaves);
        if (linhaAtual >= 0 && linhaAtual < q->recordCount()) q->moveTo(linhaAtual);
    } else {
        platform::ResultGrid* grade =
            aba == TbS_DocumentosBloqueados ? Grid_DocumentosBloqueados : Grid_Devolucao;
        platform::Query* q = grade->query();
        const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
        const int cId = q->fieldIndex(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"));
        for (int linha : grade->rowsInViewOrder())
            if (q->value(linha, cSel).toInt() == 1) chaves << QVariant(q->value(linha, cId).toDouble());
        InsereClausulaIn(9, chaves);
    }
    const bool gravou = !chaves.isEmpty();
    transacao.commit();
    return gravou;
}

void TF_BloqueioProducao::B_BloquearClick()
{
    if (!Q_LoteEntrada->active() || Q_LoteEntrada->isEmpty()) return;
    if (ContaSelecionados() == 0) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"));
        return;
    }
    ValidaSelecaoEtiquetas(QStringLiteral("B"));
    if (!GravaSelecaoClausulaIn(QStringLiteral("B"))) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! É necessário selecionar somente Produto(s) com "
                                                  "Status (Produzida | Devolvida | Recepcionada) para "
                                                  "realizar esta operação. Por favor verifique."));
        return;
    }
    if (!Dialogs::current().confirm(QStringLiteral("Confirma o ") + QStringLiteral("Bloqueio") +
                                    QStringLiteral(" dos Produtos selecionados?")))
        return;
    auto dialogo = std::make_unique<TF_BloqueioProducaoDetalhe>(this);
    dialogo->tipoOperacao = QStringLiteral("B");
    dialogo->V_CodigoEmpresa = edtEmpresa->value();
    dialogo->V_TipoOperacaoDocumento = 0;
    if (dialogo->exec() == QDialog::Accepted) B_LocalizarClick();
}

void TF_BloqueioProducao::B_DesbloquearClick()
{
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    platform::Query* consulta = Q_LoteEntrada;
    QString confirmacao = QStringLiteral("Confirma o Desbloqueio do(s) Produto(s) selecionado(s)?");
    if (aba == TbS_DocumentosBloqueados) {
        consulta = Qr_Bloqueio_Lote_Entrada;
        confirmacao = QStringLiteral("Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?");
    } else if (aba == TbS_Devolucoes) {
        consulta = Qr_Bloqueio_Devolucao;
        confirmacao = QStringLiteral("Confirma o Desbloqueio do(s) Documento(s) selecionado(s)?");
    }
    if (!consulta->active() || consulta->isEmpty()) return;
    const int marcados = ContaSelecionados();
    if (marcados == 0) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"));
        return;
    }
    // Marks left on the labels grid while another tab is active do not stop releasing documents.
    if (aba == TbS_Etiquetas) ValidaSelecaoEtiquetas(QStringLiteral("D"));
    if (!GravaSelecaoClausulaIn(QStringLiteral("D"))) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! É necessário selecionar somente Produto(s) com "
                                                  "Status (Produzida | Devolvida | Recepcionada) para "
                                                  "realizar esta operação."));
        return;
    }
    if (!Dialogs::current().confirm(confirmacao)) return;
    auto dialogo = std::make_unique<TF_BloqueioProducaoDetalhe>(this);
    dialogo->tipoOperacao = QStringLiteral("D");
    dialogo->V_CodigoEmpresa = edtEmpresa->value();
    dialogo->V_TipoOperacaoDocumento = aba == TbS_Etiquetas ? 0 : 1;
    if (aba != TbS_Etiquetas && marcados == 1)
        dialogo->Edt_NumeroDocumento->setText(consulta->asString(QStringLiteral("NUMERO_DOCUMENTO")));
    if (dialogo->exec() == QDialog::Accepted) B_LocalizarClick();
}
