/*
 * Helpers shared by the quality grids: column builders with preset footers and masks, the standard
 * label column list, marking rows through the SELECIONADO field, totals over marked rows, and
 * Excel export without the selection column. Marca and TotalizaMarcadas walk the rows in the
 * grid's view order and read or write the query directly. Marca wraps its writes in a Suspenso,
 * which keeps grid repaints and query controls off until the end of the scope. Each helper that
 * reads the query returns early when the query is not active.
 */
#include <forms/quality/GradeQualidade.h>

#include <data/U_ExportaGrid.h>
#include <platform/i18n/Formatting.h>

#include <QLabel>
#include <QTabWidget>

namespace GradeQualidade {

namespace {

const QString kSelecao = QStringLiteral("SELECIONADO");

// Null or non-numeric values count as 0, so a missing mark reads as unmarked and a bad weight adds
// nothing.
double numero(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

} // namespace

// Updates and controls are off for as long as the object lives. The destructor turns them back on
// in reverse order, whenever the scope is left.
Suspenso::Suspenso(platform::ResultGrid* g, platform::Query* q) : grade(g), consulta(q)
{
    grade->setUpdatesEnabled(false);
    consulta->disableControls();
}

Suspenso::~Suspenso()
{
    consulta->enableControls();
    grade->setUpdatesEnabled(true);
}

Coluna coluna(const char* campo, const char* titulo)
{
    Coluna c;
    c.field = QString::fromUtf8(campo);
    c.caption = QString::fromUtf8(titulo);
    return c;
}

Coluna colunaOculta(const char* campo, bool escolhida)
{
    // The field name also serves as the caption.
    Coluna c = coluna(campo, campo);
    c.visible = false;
    c.customizable = escolhida;
    return c;
}

Coluna colunaSelecao()
{
    // The selection column has an empty caption and can be neither filtered nor customized.
    Coluna c = coluna("SELECIONADO", "");
    c.filterable = false;
    c.customizable = false;
    return c;
}

Coluna colunaQuantidade(const char* campo, const char* titulo, platform::ResultGrid::Summary total)
{
    Coluna c = coluna(campo, titulo);
    c.footer = total;
    c.footerMask = QStringLiteral(",0");
    return c;
}

Coluna colunaPeso(const char* campo, const char* titulo)
{
    Coluna c = coluna(campo, titulo);
    c.footer = platform::ResultGrid::Summary::Sum;
    c.footerMask = QStringLiteral(",0.000");
    c.mask = QStringLiteral(",0.000");
    return c;
}

Coluna colunaMemo(const char* campo, const char* titulo, QSize popup)
{
    Coluna c = coluna(campo, titulo);
    c.memoPopup = popup;
    return c;
}

// The order is fixed: product, label, counted quantity and summed weight, then depoisDoPeso;
// status, address and room, then depoisDaCamara; then pallet, order, date and blocking columns;
// and last the reception, report and line columns mixed with three hidden fields.
QList<Coluna> colunasEtiqueta(const QList<Coluna>& depoisDoPeso, const QList<Coluna>& depoisDaCamara)
{
    using Par = std::pair<const char*, const char*>;
    QList<Coluna> colunas{
        coluna("CODIGO_PRODUTO", "Código"),
        coluna("DESCRICAO_PRODUTO", "Descrição Produto"),
        coluna("NUMERO_CAIXA", "Etiqueta"),
        colunaQuantidade("QUANTIDADE_ETIQUETA", "Quantidade", platform::ResultGrid::Summary::Count),
        colunaPeso("PESO", "Peso"),
    };
    colunas << depoisDoPeso;
    for (auto [f, c] :
         {Par{"STATUS", "Status"}, Par{"DESCRICAO_ENDERECO", "Endereço"}, Par{"DESCRICAO_CAMARA", "Câmara"}})
        colunas << coluna(f, c);
    colunas << depoisDaCamara;
    for (auto [f, c] : {Par{"ID_PALLET", "Pallet"}, Par{"ID_TABELA_PCP", "Ordem Produção"},
                        Par{"ID_ORDEM_VENDA", "Ordem Venda"}, Par{"MERCADO_DESTINO", "Mercado Destino"},
                        Par{"DATA_PRODUCAO", "Data Produção"}, Par{"DATA_ABATE", "Data Abate"},
                        Par{"CODIGO_RASTREABILIDADE", "Rastreabilidade"}, Par{"SIF", "SIF"},
                        Par{"DATA_BLOQUEIO", "Data Bloqueio"}, Par{"USUARIO_BLOQUEIO", "Usuário Bloqueio"},
                        Par{"DESCRICAO_SETOR_INDUSTRIA", "Setor Bloqueio"},
                        Par{"DESCRICAO_MOTIVO_BLOQUEIO", "Motivo Bloqueio"}})
        colunas << coluna(f, c);
    colunas << colunaOculta("ID_LOTE_ENTRADA") << coluna("ID_RECEPCAO_PRODUTO", "Recepção")
            << coluna("ID_BOLETIM_OCORRENCIA_DEV", "B.O.") << coluna("DS_LINHA_PRODUCAO", "Linha de Produção")
            << colunaOculta("SITUACAO_BLOQUEIO") << colunaOculta("ID_BLOQUEIO_LOTE_ENTRADA", false);
    return colunas;
}

void Marca(platform::ResultGrid* grade, Marcacao modo)
{
    platform::Query* q = grade->query();
    // An inactive query leaves the grid untouched.
    if (!q->active()) return;
    // The grid is expanded before the rows are walked.
    grade->expandAll();
    const int cSel = q->fieldIndex(kSelecao);
    Suspenso s(grade, q);
    for (int linha : grade->rowsInViewOrder()) {
        const bool marcada = numero(q->value(linha, cSel)) != 0;
        if (modo == Marcacao::Todos && !marcada)
            q->setValue(linha, cSel, 1);
        else if (modo == Marcacao::Nenhum)
            q->setValue(linha, cSel, 0);
        else if (modo == Marcacao::Inverter)
            q->setValue(linha, cSel, marcada ? 0 : 1);
    }
}

Totais TotalizaMarcadas(platform::ResultGrid* grade, const QString& chave, const QString& qtde,
                        const QString& peso)
{
    Totais t;
    platform::Query* q = grade->query();
    if (!q->active()) return t;
    const int cSel = q->fieldIndex(kSelecao);
    const int cChave = q->fieldIndex(chave);
    const int cQtde = q->fieldIndex(qtde);
    const int cPeso = q->fieldIndex(peso);
    QVariant ultima = 0;
    for (int linha : grade->rowsInViewOrder()) {
        // Only a mark of exactly 1 counts here, while Marca treats any non-zero value as marked.
        if (numero(q->value(linha, cSel)) != 1) continue;
        const QVariant k = q->value(linha, cChave);
        // A row whose key equals the last counted key is skipped, so consecutive rows of one key
        // add once. ultima starts at 0. For marked keys 5, 5, 7, two rows are added, and for 5, 7,
        // 5, three.
        if (numero(k) == numero(ultima)) continue;
        t.quantidade += numero(q->value(linha, cQtde));
        t.peso += numero(q->value(linha, cPeso));
        ultima = k;
    }
    return t;
}

void MostraTotais(QLabel* qtde, QLabel* peso, const Totais& totais)
{
    // The quantity is shown with two decimals and the weight with three.
    qtde->setText(platform::formatNumber(totais.quantidade, QStringLiteral("###,###,##0.00")));
    peso->setText(platform::formatNumber(totais.peso, QStringLiteral("###,###,##0.000")));
}

namespace {

// The sheet is named after the tab the grid sits on ("Etiquetas", "Devoluções"), or after the dialog
// that shows it.
QString NomePlanilha(QWidget* grade)
{
    // Only within the grid's own window: a dialog opened from a tab is not on that tab.
    for (QWidget* pagina = grade; pagina && !pagina->isWindow(); pagina = pagina->parentWidget()) {
        // A tab page's parent is the QTabWidget's internal stack, whose parent is the QTabWidget
        // itself. So a page is recognised when its grandparent is a QTabWidget that lists it.
        QWidget* pilha = pagina->parentWidget();
        auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
        const int aba = abas ? abas->indexOf(pagina) : -1;
        if (aba < 0) continue;
        // The tab's text without its shortcut marks ("&&" is a literal "&").
        const QString texto = abas->tabText(aba);
        QString nome;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            // Each '&' is dropped and the character after it is kept. So "&Etiquetas" gives
            // "Etiquetas" and "A&&B" gives "A&B", while a trailing '&' ends the name.
            if (texto.at(i) == QLatin1Char('&') && ++i == texto.size()) break;
            nome += texto.at(i);
        }
        return nome;
    }
    // If no tab is found before the window, the window title is used.
    return grade->window()->windowTitle();
}

} // namespace

void ExportaSemSelecao(platform::ResultGrid* grade)
{
    platform::Query* q = grade->query();
    // There is nothing to export from a closed or empty query.
    if (!q->active() || q->isEmpty()) return;
    // The selection column is hidden so it is not exported. Volta's destructor shows it again
    // whenever the function is left, after the export or during it.
    grade->setColumnVisible(kSelecao, false);
    struct Volta
    {
        platform::ResultGrid* g;
        ~Volta() { g->setColumnVisible(kSelecao, true); }
    } volta{grade};
    ExportaGridExcel(*grade, NomePlanilha(grade));
}

} // namespace GradeQualidade
