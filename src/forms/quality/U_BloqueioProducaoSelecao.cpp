// Selection column, running totals and spreadsheet export of the quality-control screen.
#include <forms/quality/U_BloqueioProducao.h>

#include <forms/quality/GradeQualidade.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>

using platform::Dialogs;

using namespace GradeQualidade;

namespace {
// Gives 0 for a null or non-numeric cell, so a blank selection flag counts as unmarked and a blank
// quantity or weight adds nothing.
double numero(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}
} // namespace

void TF_BloqueioProducao::MostraTotais(QLabel* qtde, QLabel* peso, double quantidade, double pesoTotal)
{
    // Packs the two figures into the pair that GradeQualidade::MostraTotais takes.
    GradeQualidade::MostraTotais(qtde, peso, {quantidade, pesoTotal});
}

void TF_BloqueioProducao::TotalizaComChave(platform::ResultGrid* grade, const QString& chave,
                                           const QString& qtde, const QString& peso, QLabel* lblQtde,
                                           QLabel* lblPeso)
{
    // The totals come from TotalizaMarcadas over the named key, quantity and weight columns of the
    // given grid.
    GradeQualidade::MostraTotais(lblQtde, lblPeso, TotalizaMarcadas(grade, chave, qtde, peso));
}

void TF_BloqueioProducao::TotalizaSelecao(Grade grade)
{
    // Each tab has its own grid, key and pair of labels; the label grid reads QUANTIDADE_ETIQUETA
    // and PESO, while the two record grids read QTDE_ETIQUETAS and PESO_ETIQUETAS.
    switch (grade) {
    case Grade::Etiquetas:
        TotalizaComChave(cxGridLoteEntrada, QStringLiteral("ID_LOTE_ENTRADA"),
                         QStringLiteral("QUANTIDADE_ETIQUETA"), QStringLiteral("PESO"), Lbl_QtdeSelecionado,
                         Lbl_PesoSelecionado);
        break;
    case Grade::Documentos:
        TotalizaComChave(Grid_DocumentosBloqueados, QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"),
                         QStringLiteral("QTDE_ETIQUETAS"), QStringLiteral("PESO_ETIQUETAS"),
                         Lbl_QtdeDocumentoSelecionado, Lbl_PesoDocumentoSelecionado);
        break;
    case Grade::Devolucoes:
        TotalizaComChave(Grid_Devolucao, QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"),
                         QStringLiteral("QTDE_ETIQUETAS"), QStringLiteral("PESO_ETIQUETAS"),
                         Lbl_QtdeDevolucaoSelecionado, Lbl_PesoDevolucaoSelecionado);
    }
}

// Every row of the label query, hidden in a closed group or not, gets the mark; the rows are the ones the
// last search read, in memory, so that marking 100 thousand rows takes milliseconds instead of a second
// search. A mark that went stale meanwhile writes nothing wrong: the block and release statements test
// every label again inside their transaction. The screen ends as a new opening of the rows leaves it: on
// the first row, with the buttons its after-open and after-scroll events set, and the totals from the footer.
void TF_BloqueioProducao::MarcaEtiquetasConsulta(int valor)
{
    platform::Query* q = Q_LoteEntrada;
    if (!q->active()) return;
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    {
        Suspenso s(cxGridLoteEntrada, q);
        for (int linha = 0; linha < q->recordCount(); ++linha)
            if (numero(q->value(linha, cSel)) != valor) q->setValue(linha, cSel, valor);
        q->first();
        Q_LoteEntradaAfterOpen();
    } // controls enabled again: after-scroll on the first row, and the grid follows it
    // This path runs only without a grid filter (see b_SelecionarTodosClick), so when everything
    // is marked the footer sums equal the selection and no loop is needed; clearing gives zero
    // directly.
    if (valor == 1)
        MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado,
                     numero(cxGridLoteEntrada->footerValue(QStringLiteral("QUANTIDADE_ETIQUETA"))),
                     numero(cxGridLoteEntrada->footerValue(QStringLiteral("PESO"))));
    else
        MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado, 0, 0);
}

void TF_BloqueioProducao::MarcaEtiquetasGrade(int valor)
{
    platform::Query* q = Q_LoteEntrada;
    if (!q->active()) return;
    // Every group is expanded before the loop walks rowsInViewOrder, so collapsed groups do not
    // keep their rows out of the walk.
    cxGridLoteEntrada->expandAll();
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    {
        Suspenso s(cxGridLoteEntrada, q);
        for (int linha : cxGridLoteEntrada->rowsInViewOrder()) {
            // Marking writes every row in view; clearing writes only rows whose flag is exactly 1.
            if (valor == 1)
                q->setValue(linha, cSel, 1);
            else if (numero(q->value(linha, cSel)) == 1)
                q->setValue(linha, cSel, 0);
        }
    }
    // The totals are recounted from the marked rows instead of the footer, because under a filter
    // only part of the query is in view.
    TotalizaSelecao(Grade::Etiquetas);
}

void TF_BloqueioProducao::InverteEtiquetasConsulta()
{
    platform::Query* q = Q_LoteEntrada;
    if (!q->active()) return;
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int cQtde = q->fieldIndex(QStringLiteral("QUANTIDADE_ETIQUETA"));
    const int cPeso = q->fieldIndex(QStringLiteral("PESO"));
    double quantidade = 0, peso = 0;
    {
        Suspenso s(cxGridLoteEntrada, q);
        // The totals are summed in the same pass, over the rows that become marked: rows with
        // quantities 2, 3 and 5, of which only the 3 was marked, end with 7.
        for (int linha = 0; linha < q->recordCount(); ++linha) {
            if (numero(q->value(linha, cSel)) != 0) {
                q->setValue(linha, cSel, 0);
            } else {
                q->setValue(linha, cSel, 1);
                quantidade += numero(q->value(linha, cQtde));
                peso += numero(q->value(linha, cPeso));
            }
        }
        q->first();
    }
    MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado, quantidade, peso);
}

void TF_BloqueioProducao::InverteEtiquetasGrade()
{
    platform::Query* q = Q_LoteEntrada;
    if (!q->active()) return;
    cxGridLoteEntrada->expandAll();
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    const int cPeso = q->fieldIndex(QStringLiteral("PESO"));
    double quantidade = 0, peso = 0;
    {
        Suspenso s(cxGridLoteEntrada, q);
        for (int linha : cxGridLoteEntrada->rowsInViewOrder()) {
            // Any nonzero flag counts as marked and becomes 0; each newly marked row adds 1 to the
            // running quantity and its PESO to the weight.
            const int novo = numero(q->value(linha, cSel)) != 0 ? 0 : 1;
            q->setValue(linha, cSel, novo);
            if (novo == 1) {
                quantidade += 1;
                peso += numero(q->value(linha, cPeso));
            }
        }
    }
    MostraTotais(Lbl_QtdeSelecionado, Lbl_PesoSelecionado, quantidade, peso);
}

void TF_BloqueioProducao::MarcaDocumentos(Marcacao modo)
{
    // Marca applies the mode to the documents grid, and then that tab's labels are recomputed from
    // the marks.
    Marca(Grid_DocumentosBloqueados, modo);
    TotalizaSelecao(Grade::Documentos);
}

void TF_BloqueioProducao::MarcaDevolucoes(Marcacao modo)
{
    Marca(Grid_Devolucao, modo);
    TotalizaSelecao(Grade::Devolucoes);
}

platform::ResultGrid* TF_BloqueioProducao::GradeAtiva() const
{
    QWidget* aba = PgC_ControleQualidade->currentWidget();
    if (aba == TbS_Etiquetas) return cxGridLoteEntrada;
    if (aba == TbS_DocumentosBloqueados) return Grid_DocumentosBloqueados;
    // Any tab other than the labels or the documents tab falls through to the returns grid.
    return Grid_Devolucao;
}

int TF_BloqueioProducao::ContaSelecionados()
{
    platform::ResultGrid* grade = GradeAtiva();
    platform::Query* q = grade->query();
    if (!q->active()) return 0;
    const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
    int n = 0;
    // Counts rows whose flag is exactly 1 among those rowsInViewOrder lists; a closed query counts
    // 0.
    for (int linha : grade->rowsInViewOrder())
        if (numero(q->value(linha, cSel)) == 1) ++n;
    return n;
}

void TF_BloqueioProducao::ValidaSelecaoEtiquetas(const QString& operacao)
{
    platform::Query* q = Q_LoteEntrada;
    int bloqueadas = 0, desbloqueadas = 0, documentadas = 0;
    if (q->active()) {
        const int cSel = q->fieldIndex(QStringLiteral("SELECIONADO"));
        const int cSit = q->fieldIndex(QStringLiteral("SITUACAO_BLOQUEIO"));
        const int cDoc = q->fieldIndex(QStringLiteral("NUMERO_DOCUMENTO"));
        for (int linha : cxGridLoteEntrada->rowsInViewOrder()) {
            // Only marked rows count; SITUACAO_BLOQUEIO equal to 1 counts as blocked, and any
            // other value, blank included, counts as unblocked.
            if (numero(q->value(linha, cSel)) != 1) continue;
            if (numero(q->value(linha, cSit)) == 1)
                ++bloqueadas;
            else
                ++desbloqueadas;
            if (!q->value(linha, cDoc).toString().isEmpty()) ++documentadas;
        }
    }
    // The checks run in order and the first match wins, so a mixed selection is refused for either
    // operation before any operation-specific test.
    QString aviso;
    if (bloqueadas > 0 && desbloqueadas > 0)
        aviso = QStringLiteral("Não é permitido selecionar etiquetas Bloqueadas e Desbloqueadas ao mesmo "
                               "tempo! Por favor, refaça a seleção!");
    else if (operacao == QStringLiteral("B") && bloqueadas > 0)
        aviso = QStringLiteral("Para utilizar o botão \"Bloquear\" é necessário selecionar registros "
                               "desbloqueados! Por favor, refaça a seleção!");
    else if (operacao == QStringLiteral("D") && desbloqueadas > 0)
        aviso = QStringLiteral("Para utilizar o botão \"Desbloquear\" é necessário selecionar registros "
                               "bloqueados! Por favor, refaça a seleção!");
    else if (operacao == QStringLiteral("D") && documentadas > 0)
        aviso = QStringLiteral("Para desbloquear etiquetas que possuem Número de Documento, utilize a aba "
                               "Documentos Bloqueados! Por favor, refaça a seleção!");
    // A closed query or a selection with no marked rows passes without a warning; otherwise the
    // warning is followed by platform::abortSilently.
    if (!aviso.isEmpty()) {
        Dialogs::current().warning(aviso);
        platform::abortSilently();
    }
}

void TF_BloqueioProducao::b_SelecionarTodosClick()
{
    // With a grid filter on, only the rows in view are marked; without one, every row of the query
    // is marked in memory.
    if (cxGridLoteEntrada->isFiltered())
        MarcaEtiquetasGrade(1);
    else
        MarcaEtiquetasConsulta(1);
}

void TF_BloqueioProducao::b_DesmarcarTodosClick()
{
    if (cxGridLoteEntrada->isFiltered())
        MarcaEtiquetasGrade(0);
    else
        MarcaEtiquetasConsulta(0);
}

void TF_BloqueioProducao::b_InverterSelecaoClick()
{
    if (cxGridLoteEntrada->isFiltered())
        InverteEtiquetasGrade();
    else
        InverteEtiquetasConsulta();
}

void TF_BloqueioProducao::Spb_ExportaExcelClick()
{
    // The export takes the grid itself; each tab's export button makes the same call with its own
    // grid.
    ExportaSemSelecao(cxGridLoteEntrada);
}

void TF_BloqueioProducao::SpeedButton3Click()
{
    // The numbered buttons map to the documents tab (3, 2, 1, 4) and the returns tab (7, 8, 9, 10)
    // as select all, clear, invert and export.
    MarcaDocumentos(Marcacao::Todos);
}
void TF_BloqueioProducao::SpeedButton2Click()
{
    MarcaDocumentos(Marcacao::Nenhum);
}
void TF_BloqueioProducao::SpeedButton1Click()
{
    MarcaDocumentos(Marcacao::Inverter);
}
void TF_BloqueioProducao::SpeedButton4Click()
{
    ExportaSemSelecao(Grid_DocumentosBloqueados);
}
void TF_BloqueioProducao::SpeedButton7Click()
{
    MarcaDevolucoes(Marcacao::Todos);
}
void TF_BloqueioProducao::SpeedButton8Click()
{
    MarcaDevolucoes(Marcacao::Nenhum);
}
void TF_BloqueioProducao::SpeedButton9Click()
{
    MarcaDevolucoes(Marcacao::Inverter);
}
void TF_BloqueioProducao::SpeedButton10Click()
{
    ExportaSemSelecao(Grid_Devolucao);
}

void TF_BloqueioProducao::AtivarFiltrosDinamicosClick()
{
    // The grids' own filter rows, on or off together.
    const bool ligado = AtivarFiltrosDinamicos->isChecked();
    for (platform::ResultGrid* g : {cxGridLoteEntrada, Grid_DocumentosBloqueados, Grid_Devolucao})
        g->setFilterActive(ligado);
}
