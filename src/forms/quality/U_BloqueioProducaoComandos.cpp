// The block and unblock commands of the quality-control screen.
#include <forms/quality/U_BloqueioProducao.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <forms/quality/U_BloqueioProducaoDetalheDevolucao.h>
#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>
#include <forms/quality/U_BloqueioProducaoDetalheEtiqueta.h>
#include <forms/quality/U_BloqueioProducaoImpacto.h>

#include <data/PermissaoEmpresa.h>
#include <data/quality/ComandoBloqueio.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>

#include <QSet>
#include <memory>

using platform::Dialogs;

void TF_BloqueioProducao::VerificaPermissaoEmpresa(CodigoEmpresa empresa)
{
    if (!PermissaoEmpresa::Recusada(empresa)) return;
    Dialogs::current().warning(PermissaoEmpresa::Mensagem(empresa));
    platform::abortSilently();
}

void TF_BloqueioProducao::VerificaEmpresaLinhaAtual(const platform::Query& consulta)
{
    if (!consulta.active() || consulta.recNo() < 0) return;
    const std::optional<CodigoEmpresa> empresa =
        &consulta == Q_LoteEntrada
            ? PermissaoEmpresa::DaEtiqueta(consulta.asInteger(QStringLiteral("ID_LOTE_ENTRADA")))
            : PermissaoEmpresa::DoRegistro(consulta.asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")));
    // A row whose label or record is gone meanwhile has no company to refuse; its command finds nothing.
    if (empresa) VerificaPermissaoEmpresa(*empresa);
}

void TF_BloqueioProducao::VerificaEmpresaInformada()
{
    if (Empresa() > 0) return;
    Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
    edtEmpresa->setFocus();
    platform::abortSilently();
}

namespace {

// "1 etiqueta bloqueada", "3 etiquetas bloqueadas".
QString Etiquetas(qint64 n, const QString& feito)
{
    const QString numero = platform::formatNumber(double(n), QStringLiteral("###,###,##0"));
    return n == 1 ? numero + QStringLiteral(" etiqueta ") + feito
                  : numero + QStringLiteral(" etiquetas ") + feito + QLatin1Char('s');
}

} // namespace

void TF_BloqueioProducao::MostraGravacao(OperacaoBloqueio op, const ResultadoBloqueio& r,
                                         const QString& documento)
{
    // Every write is told here: the panel's figures are of before it, and the panel reads again when its
    // tab is shown (a write starts from another tab).
    Qr_Painel->close();
    // A document without a number (none was typed for a block made elsewhere) is not named.
    const QString numero = documento.isEmpty() ? QString() : QLatin1Char(' ') + documento;
    const QString noDocumento = documento.isEmpty() ? QString() : QStringLiteral(" no documento") + numero;
    QString texto;
    switch (op) {
    case OperacaoBloqueio::Bloqueio:
        texto = r.gravadas > 0 ? Etiquetas(r.gravadas, QStringLiteral("bloqueada")) + noDocumento
                               : QStringLiteral("Nenhuma etiqueta bloqueada: as selecionadas já estavam "
                                                "bloqueadas por outro usuário.");
        break;
    case OperacaoBloqueio::DesbloqueioEtiquetas:
        texto = r.gravadas > 0 ? Etiquetas(r.gravadas, QStringLiteral("desbloqueada"))
                               : QStringLiteral("Nenhuma etiqueta desbloqueada.");
        break;
    case OperacaoBloqueio::LiberacaoRegistros:
        if (r.gravadas == 0 && r.registrosFechados == 0)
            texto =
                QStringLiteral("Nenhuma etiqueta desbloqueada: os documentos selecionados já foram liberados "
                               "por outro usuário.");
        else if (!documento.isEmpty())
            texto = Etiquetas(r.gravadas, QStringLiteral("desbloqueada")) + noDocumento;
        else
            texto = Etiquetas(r.gravadas, QStringLiteral("desbloqueada")) + QStringLiteral(" em ") +
                    platform::formatNumber(double(r.registrosFechados), QStringLiteral("###,###,##0")) +
                    (r.registrosFechados == 1 ? QStringLiteral(" documento") : QStringLiteral(" documentos"));
        break;
    case OperacaoBloqueio::LiberacaoDocumento:
        texto = r.registro == 0 ? QStringLiteral("Nenhuma etiqueta desbloqueada: o documento") + numero +
                                      QStringLiteral(" já foi liberado por outro usuário.")
                                : Etiquetas(r.gravadas, QStringLiteral("desbloqueada")) + noDocumento;
        break;
    case OperacaoBloqueio::LiberacaoParcial:
        texto = r.gravadas > 0
                    ? Etiquetas(r.gravadas, QStringLiteral("desbloqueada")) + noDocumento
                    : QStringLiteral("Nenhuma etiqueta desbloqueada") + noDocumento + QLatin1Char('.');
        break;
    }
    lblStatus->setText(texto);
}

bool TF_BloqueioProducao::ChavesSelecionadas(OperacaoBloqueio op, QList<qint64>& chaves)
{
    chaves.clear();
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    if (aba == TbS_Etiquetas) {
        platform::Query* q = Q_LoteEntrada;
        const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
        const int cId = q->fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
        if (op == OperacaoBloqueio::DesbloqueioEtiquetas) {
            // Exactly the rows ValidaSelecaoEtiquetas allowed: the marked rows the grid shows. A marked
            // row the grid's own filter hides was never checked, and is not released.
            for (int linha : cxGridLoteEntrada->rowsInViewOrder())
                if (q->value(linha, cSel).toInt() == 1) chaves << q->value(linha, cId).toLongLong();
            return !chaves.isEmpty();
        }
        const int linhaAtual = q->recNo();
        cxGridLoteEntrada->expandAll();
        const int cStatus = q->fieldIndex(QStringLiteral("STATUS"));
        // The query's rows, not the grid's: rows the grid's own filter hides take part, each checked
        // for its status here (and for being still unblocked by the write).
        for (int linha = 0; linha < q->recordCount(); ++linha) {
            if (q->value(linha, cSel).toInt() != 1) continue;
            const QString status = q->value(linha, cStatus).toString().toUpper();
            if (status != QStringLiteral("PRODUZIDA") && status != QStringLiteral("DEVOLVIDA") &&
                status != QStringLiteral("RECEPCIONADA")) {
                q->moveTo(linha);
                return false;
            }
            chaves << q->value(linha, cId).toLongLong();
        }
        if (linhaAtual >= 0 && linhaAtual < q->recordCount()) q->moveTo(linhaAtual);
        return !chaves.isEmpty();
    }
    platform::ResultGrid* grade =
        aba == TbS_DocumentosBloqueados ? Grid_DocumentosBloqueados : Grid_Devolucao;
    platform::Query* q = grade->query();
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int cId = q->fieldIndex(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"));
    for (int linha : grade->rowsInViewOrder())
        if (q->value(linha, cSel).toInt() == 1) chaves << q->value(linha, cId).toLongLong();
    return !chaves.isEmpty();
}

void TF_BloqueioProducao::B_BloquearClick()
{
    if (!Q_LoteEntrada->active() || Q_LoteEntrada->isEmpty()) return;
    // The new block record takes the company of the field.
    VerificaEmpresaInformada();
    VerificaPermissaoEmpresa(Empresa());
    VerificaEmpresaLinhaAtual(*Q_LoteEntrada);
    if (ContaSelecionados() == 0) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"));
        return;
    }
    ValidaSelecaoEtiquetas(QStringLiteral("B"));
    QList<qint64> chaves;
    if (!ChavesSelecionadas(OperacaoBloqueio::Bloqueio, chaves)) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! É necessário selecionar somente Produto(s) com "
                                                  "Status (Produzida | Devolvida | Recepcionada) para "
                                                  "realizar esta operação. Por favor verifique."));
        return;
    }
    if (!Dialogs::current().confirm(QStringLiteral("Confirma o ") + QStringLiteral("Bloqueio") +
                                    QStringLiteral(" dos Produtos selecionados?")))
        return;
    // Labels already shipped, invoiced, consumed, requisitioned or cancelled in a stock count: the operator
    // decides whether they are blocked too before anything is written.
    const QSet<qint64> selecionadas(chaves.cbegin(), chaves.cend());
    if (!ConfirmaImpactoBloqueio(this, chaves)) return;
    // Labels the operator chose not to block, because they already left: said with what was written.
    const qsizetype deFora = selecionadas.size() - QSet<qint64>(chaves.cbegin(), chaves.cend()).size();
    auto dialogo = std::make_unique<TF_BloqueioProducaoDetalhe>(this);
    dialogo->tipoOperacao = OperacaoBloqueio::Bloqueio;
    dialogo->V_CodigoEmpresa = Empresa();
    dialogo->V_Chaves = chaves;
    if (dialogo->exec() != QDialog::Accepted) return;
    // Said before the refresh, which may stop at a check of its own: the write is done either way.
    MostraGravacao(OperacaoBloqueio::Bloqueio, dialogo->resultado, dialogo->Edt_NumeroDocumento->text());
    if (deFora > 0)
        lblStatus->setText(
            lblStatus->text() + QStringLiteral("; ") + Etiquetas(deFora, QStringLiteral("deixada")) +
            (deFora == 1 ? QStringLiteral(" de fora: já saiu do estoque ou mudou de mãos")
                         : QStringLiteral(" de fora: já saíram do estoque ou mudaram de mãos")));
    AtualizaEtiquetasGravadas(chaves);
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
    VerificaEmpresaInformada();
    VerificaEmpresaLinhaAtual(*consulta);
    const int marcados = ContaSelecionados();
    if (marcados == 0) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"));
        return;
    }
    // Marks left on the labels grid while another tab is active do not stop releasing documents.
    if (aba == TbS_Etiquetas) ValidaSelecaoEtiquetas(QStringLiteral("D"));
    const OperacaoBloqueio operacao =
        aba == TbS_Etiquetas ? OperacaoBloqueio::DesbloqueioEtiquetas : OperacaoBloqueio::LiberacaoRegistros;
    QList<qint64> chaves;
    if (!ChavesSelecionadas(operacao, chaves)) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! É necessário selecionar somente Produto(s) com "
                                                  "Status (Produzida | Devolvida | Recepcionada) para "
                                                  "realizar esta operação."));
        return;
    }
    if (!Dialogs::current().confirm(confirmacao)) return;
    auto dialogo = std::make_unique<TF_BloqueioProducaoDetalhe>(this);
    dialogo->tipoOperacao = operacao;
    dialogo->V_CodigoEmpresa = Empresa();
    dialogo->V_Chaves = chaves;
    if (aba != TbS_Etiquetas && marcados == 1)
        dialogo->Edt_NumeroDocumento->setText(consulta->asString(QStringLiteral("NUMERO_DOCUMENTO")));
    // The document of the one marked record, wherever the cursor stands.
    QString documento;
    if (aba != TbS_Etiquetas && marcados == 1) {
        const int cSel = consulta->fieldIndex(QStringLiteral("SELECIONADO"));
        const int cDoc = consulta->fieldIndex(QStringLiteral("NUMERO_DOCUMENTO"));
        for (int linha = 0; linha < consulta->recordCount(); ++linha)
            if (consulta->value(linha, cSel).toInt() == 1)
                documento = consulta->value(linha, cDoc).toString();
    }
    if (dialogo->exec() != QDialog::Accepted) return;
    MostraGravacao(operacao, dialogo->resultado, documento);
    if (aba == TbS_Etiquetas)
        AtualizaEtiquetasGravadas(chaves);
    else
        B_LocalizarClick();
}

void TF_BloqueioProducao::Spb_DetalhesBloqueioClick()
{
    if (!Q_LoteEntrada->active() || Q_LoteEntrada->recNo() < 0) return;
    VerificaEmpresaLinhaAtual(*Q_LoteEntrada);
    TF_BloqueioProducaoDetalheEtiqueta dialogo(this);
    // The label's latest history row: how it was blocked.
    dialogo.Abre(Q_LoteEntrada->asInteger(QStringLiteral("ID_HIST_BLOQUEIO_LOTE_ENTRADA")));
    dialogo.V_TipoOperacao = Operacao::Bloqueio;
    dialogo.exec();
}

namespace {

// The detail of the record on the current row of a documents or returns grid, maximised; true when the
// operator released something (or found the record released meanwhile) and the tab is to be searched again.
// A release from it belongs to the screen's company.
bool MostraDetalheRegistro(TF_BloqueioProducaoDetalheDocumento& dialogo, const platform::Query& consulta,
                           CodigoEmpresa empresa)
{
    dialogo.V_TipoOperacao = Operacao::Desbloqueio;
    dialogo.V_CodigoEmpresa = empresa;
    dialogo.Abre(consulta.asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")));
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    return dialogo.exec() == QDialog::Accepted;
}

bool TemLinhaAtual(const platform::Query& consulta)
{
    return consulta.active() && consulta.recNo() >= 0;
}

} // namespace

void TF_BloqueioProducao::Spb_DetalhesDocumentosBloqueioClick()
{
    if (!TemLinhaAtual(*Qr_Bloqueio_Lote_Entrada)) return;
    VerificaEmpresaLinhaAtual(*Qr_Bloqueio_Lote_Entrada);
    TF_BloqueioProducaoDetalheDocumento dialogo(this);
    if (!MostraDetalheRegistro(dialogo, *Qr_Bloqueio_Lote_Entrada, Empresa())) return;
    MostraGravacao(OperacaoBloqueio::LiberacaoDocumento, dialogo.resultado,
                   dialogo.Edt_NumeroDocumento->text());
    B_LocalizarClick();
}

void TF_BloqueioProducao::Spb_DetalhesDevolucaoBloqueioClick()
{
    if (!TemLinhaAtual(*Qr_Bloqueio_Devolucao)) return;
    VerificaEmpresaLinhaAtual(*Qr_Bloqueio_Devolucao);
    TF_BloqueioProducaoDetalheDevolucao dialogo(this);
    if (!MostraDetalheRegistro(dialogo, *Qr_Bloqueio_Devolucao, Empresa())) return;
    MostraGravacao(OperacaoBloqueio::LiberacaoParcial, dialogo.resultado,
                   dialogo.Edt_NumeroDocumento->text());
    B_LocalizarClick();
}
