/*
 * Runs the reusable lookup dialog. Open wraps the caller's SELECT, opens it under a wait cursor,
 * records which columns hold text, shapes the dialog for a word search or a plain list, and then
 * waits in exec. While the dialog runs, a search or a title click rewrites the query text and
 * reopens it, and every opening hides the ROWID columns and refits the widths through
 * QueryAfterOpen. Two connections keep the grid's current row and the query's record in step, and
 * each one stops when the other side already matches. On confirmation the result column is read
 * from the current record before the query is closed on the way out.
 */
#include <forms/common/C_PesquisaGlobal5.h>

#include <forms/common/C_Form5.h>
#include <forms/common/Icones.h>

#include <data/AliasBanco.h>
#include <data/U_PesquisaSQL.h>

#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Query.h>
#include <platform/grid/QueryModel.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/WaitCursor.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The instance the code-field controllers open; it is assigned outside this file.
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// The comparison is made in upper case, so "rowid", "RowId" and "ROWID" all match.
bool EhRowid(const QString& nome)
{
    return nome.toUpper() == QStringLiteral("ROWID");
}

bool EhEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(600, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    Panel_ToolBar = new QWidget(this);
    auto* barra = new QHBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(2);
    // Each toolbar button gets the same look; the button is added to the row in the order the
    // calls are made, so OK, Cancela and Localizar appear left to right.
    auto botao = [&](const QString& nome, const QString& caption, const QString& glyph) {
        auto* b = new QToolButton(Panel_ToolBar);
        b->setObjectName(nome);
        b->setText(caption);
        b->setIcon(Icone(glyph));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(70);
        // "Localizar" is disabled until a word is typed: then its caption greys out with its glyph.
        b->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; } "
                                        "QToolButton:disabled { color: #8c8c8c; }"));
        barra->addWidget(b);
        return b;
    };
    B_OK = botao(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("ok"));
    B_Cancela = botao(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("cancelar"));
    B_Localiza =
        botao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Word_SearchChange enables the button again as soon as the word is not empty.
    B_Localiza->setEnabled(false);
    barra->addStretch();
    layout->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(4, 4, 4, 4);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order of this list is what DefaultOperator indexes (1-based): 1 selects "Iniciado", 3
    // selects "Contendo", 4 selects "=". Its text goes to PesquisaSQL::ComBusca as the operator.
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Upper case is the default case mode. The radios are never reset, so the mode chosen stays
    // for the next lookup.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    painel->addWidget(ComboBox1);
    painel->addWidget(ComboBox2);
    painel->addWidget(Word_Search, 1);
    painel->addWidget(RadioMaiuscula);
    painel->addWidget(RadioMinuscula);
    painel->addWidget(RadioIdentico);
    layout->addWidget(Panel1);

    Query = new platform::Query(this, AliasBanco);
    Query->setObjectName(QStringLiteral("Query"));
    // The hook runs after every opening (first open, search, sort), so hidden columns and widths
    // always match the current field list.
    Query->afterOpen = [this](platform::Query&) { QueryAfterOpen(); };
    DataSource1 = new platform::QueryModel(Query, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    // The grid only shows and picks rows; nothing typed in it reaches the data.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSortingEnabled(false); // sorting is the query's, by a title click
    QHeaderView* titulos = DBGrid1->horizontalHeader();
    QFont negrito = titulos->font();
    negrito.setBold(true);
    titulos->setFont(negrito);
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(false);
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setAttribute(Qt::WA_Hover);
    DBGrid1->verticalHeader()->setVisible(true); // the row indicator
    // The row height follows the dialog's font, with 4 pixels of room.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    layout->addWidget(DBGrid1, 1);
    // The description follows the grid's width: shown, resized, maximised.
    DBGrid1->viewport()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    // Both Return and the keypad Enter confirm.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The menu's keys work from every control of the dialog, except Enter in the search word (below).
    addActions({Pesquisar1, OK1, Cancela1});

    // The search word's own menu. Its Enter is not a shortcut of the window (it would clash with OK's):
    // the word takes the key itself and runs Word_SearchKeyDown.
    PopupMenu2 = new QMenu(this);
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The filter takes Word_Search's Enter before the window's shortcuts see it (see eventFilter).
    Word_Search->installEventFilter(this);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    // Every handler runs through the event guard, so a silent abort or an error raised inside it
    // does not escape the signal.
    connect(B_OK, &QToolButton::clicked, this, platform::guarded(this, &TF_PesquisaGlobal5::B_OKClick));
    connect(B_Cancela, &QToolButton::clicked, this,
            platform::guarded(this, &TF_PesquisaGlobal5::B_CancelaClick));
    connect(B_Localiza, &QToolButton::clicked, this,
            platform::guarded(this, &TF_PesquisaGlobal5::B_LocalizaClick));
    connect(Word_Search, &QLineEdit::textChanged, this,
            platform::guarded(this, &TF_PesquisaGlobal5::Word_SearchChange));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            platform::guarded(this, &TF_PesquisaGlobal5::DBGrid1DblClick));
    connect(titulos, &QHeaderView::sectionClicked, this,
            platform::guarded([this](int column) { DBGrid1TitleClick(column); }));
    connect(Pesquisar1, &QAction::triggered, this,
            platform::guarded(this, &TF_PesquisaGlobal5::Pesquisar1Click));
    connect(OK1, &QAction::triggered, this, platform::guarded(this, &TF_PesquisaGlobal5::OK1Click));
    connect(Cancela1, &QAction::triggered, this, platform::guarded(this, &TF_PesquisaGlobal5::Cancela1Click));
    connect(Localizar1, &QAction::triggered, this,
            platform::guarded(this, &TF_PesquisaGlobal5::Localizar1Click));

    // The grid's current row and the query's go together.
    connect(Query, &platform::Query::currentChanged, this, [this](int row) { AcompanhaLinhaAtual(row); });
    // Going from grid to query: moveTo only runs when the rows differ, which stops an endless
    // back-and-forth with AcompanhaLinhaAtual.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid() && Query->active() && atual.row() != Query->recNo())
                    Query->moveTo(atual.row());
            });

    // The dialog is no base screen: its search word drops a NUL typed or pasted as the screens' fields do,
    // so that the word shown is the word searched.
    TF_Single_Form5::RemoveNulos(this);

    // The focus starts in the search word; FormShow sets it again each time the dialog is shown.
    Word_Search->setFocus();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // Any list left open by an earlier lookup is closed before the new text is set.
    Query->close();
    // PesquisaSQL::Envolve builds the lookup's text from the caller's SELECT and the optional
    // order column.
    Query->setSql(PesquisaSQL::Envolve(SQL, OrderField));

    // The guard closes the query on every way out of Open: a failed open, a cancel, the column
    // error or a normal return. The returned value is built before the guard's destructor runs, so
    // it is read from the still-open query.
    struct Fecha
    {
        platform::Query* q;
        ~Fecha() { q->close(); }
    } fecha{Query};

    {
        const platform::WaitCursor ampulheta;
        // A database error raised here leaves Open before exec, so the dialog is never shown.
        Query->open();
    }
    // The text flags come from this first opening only; later searches and sorts reuse them by
    // upper-case name.
    ColunaTexto.clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ColunaTexto.insert(Query->fieldName(i).toUpper(), Query->fieldType(i) == platform::FieldType::Text);

    ConfiguraEstilo(Style, DefaultField, DefaultOperator);

    // A cancel (Sair, Esc, Cancela, closing the window) returns a null QVariant, which the caller
    // takes as "nothing chosen".
    if (exec() != QDialog::Accepted) return {};
    // ResultField is 1-based: 1 reads column 0. 0, a negative number or a number past the field
    // count raises the error instead.
    const int coluna = ResultField - 1;
    if (!Query->active() || coluna < 0 || coluna >= Query->fieldCount())
        throw platform::Exception(QStringLiteral("A pesquisa não tem a coluna %1.").arg(ResultField));
    return Query->fieldValue(coluna);
}

void TF_PesquisaGlobal5::ConfiguraEstilo(pgStyle Style, int DefaultField, int DefaultOperator)
{
    Estilo = Style;
    const bool palavra = Style == pgWordSearch;
    // The search controls and the F3 action exist only in the word-search style; a plain list
    // shows just the grid and OK/Cancela.
    B_Localiza->setVisible(palavra);
    Panel1->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
    if (!palavra) return;
    ComboBox1->clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ComboBox1->addItem(Query->fieldName(i));
    // DefaultField is 1-based over all fields, ROWID included: 2 selects the second field of the
    // query.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    // The preselected column stays selected when ROWID, before it, leaves the list.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (EhRowid(ComboBox1->itemText(i))) ComboBox1->removeItem(i);
    // DefaultOperator is 1-based over the operator list built in the constructor.
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    const platform::WaitCursor ampulheta;

    // Exactly one radio decides the case mode; when neither upper nor lower case is checked, the
    // search is identical.
    const PesquisaSQL::Caixa caixa = RadioMaiuscula->isChecked()   ? PesquisaSQL::Caixa::Maiusculas
                                     : RadioMinuscula->isChecked() ? PesquisaSQL::Caixa::Minusculas
                                                                   : PesquisaSQL::Caixa::Identico;
    const QString coluna = ComboBox1->currentText();
    // The new lines come from the query's current text, so a sort set earlier stays. A column
    // missing from ColunaTexto counts as not text.
    const QStringList linhas =
        PesquisaSQL::ComBusca(Query->sql(), coluna, ColunaTexto.value(coluna.toUpper(), false), caixa,
                              ComboBox2->currentText(), Word_Search->text());
    Query->setSql(linhas);
    Query->open();

    // One row found confirms it at once. Two or more rows go to the first one, and the silent
    // abort stops the handler while the dialog stays open. No rows leaves the dialog open on an
    // empty grid.
    if (Query->recordCount() == 1) {
        B_OKClick();
    } else if (Query->recordCount() >= 2) {
        Query->first();
        platform::abortSilently();
    }
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    // The button is enabled only while the word has text, including text made only of spaces.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(int key)
{
    // Only Enter starts a search; other keys are typed into the word as usual.
    if (EhEnter(key)) Localizar1Click();
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    // A click on a title with no open list, or outside the field range, is ignored.
    if (!Query->active() || column < 0 || column >= Query->fieldCount()) return;
    const platform::WaitCursor ampulheta;

    // PesquisaSQL::ComOrdem rewrites the order line of the current text, so an active search stays
    // in the reopened list.
    Query->setSql(PesquisaSQL::ComOrdem(Query->sql(), Query->fieldName(column)));
    Query->open();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    // ROWID columns stay in the query (so they can be read as results) but are hidden, again after
    // every reopening.
    for (int i = 0; i < Query->fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, EhRowid(Query->fieldName(i)));
    AjustaColunas();
}

void TF_PesquisaGlobal5::AjustaColunas()
{
    // The reset comes first, so with a closed list EstendeDescricao later finds no description and
    // does nothing.
    m_colunaDescricao = -1;
    m_larguraDescricao = 0;
    if (!Query->active()) return;
    QHeaderView* titulos = DBGrid1->horizontalHeader();
    // No column wider than the grid itself, so that one long text never pushes the others out of sight.
    const int maxima = std::max(200, DBGrid1->viewport()->width());
    int maiorTexto = -1;
    int ultima = -1;
    for (int i = 0; i < DataSource1->columnCount(); ++i) {
        if (DBGrid1->isColumnHidden(i)) continue;
        DBGrid1->resizeColumnToContents(i);
        const int largura = std::min(titulos->sectionSize(i), maxima);
        titulos->resizeSection(i, largura);
        ultima = i;
        // The widest text column is the description; of two as wide, the later one.
        if (ColunaTexto.value(Query->fieldName(i).toUpper(), false) && largura >= maiorTexto) {
            maiorTexto = largura;
            m_colunaDescricao = i;
        }
    }
    // When no visible column holds text, the last visible column takes the rest of the width; when
    // no column is visible, nothing is stretched.
    if (m_colunaDescricao < 0) m_colunaDescricao = ultima;
    if (m_colunaDescricao < 0) return;
    // The width is taken after the cap, so EstendeDescricao never makes the description narrower
    // than what its contents were given.
    m_larguraDescricao = titulos->sectionSize(m_colunaDescricao);
    EstendeDescricao();
}

void TF_PesquisaGlobal5::EstendeDescricao()
{
    if (m_colunaDescricao < 0 || m_colunaDescricao >= DataSource1->columnCount()) return;
    QHeaderView* titulos = DBGrid1->horizontalHeader();
    int outras = 0;
    for (int i = 0; i < DataSource1->columnCount(); ++i)
        if (i != m_colunaDescricao && !DBGrid1->isColumnHidden(i)) outras += titulos->sectionSize(i);
    // Example: viewport 600, other visible columns 250, description 200: the description becomes
    // 350. With a 400-pixel viewport the rest is 150, so it keeps 200 and the grid scrolls
    // sideways.
    const int resto = DBGrid1->viewport()->width() - outras;
    titulos->resizeSection(m_colunaDescricao, std::max(m_larguraDescricao, resto));
}

// Runs each time the dialog is shown by the application, so the focus matches the style of the
// current lookup.
void TF_PesquisaGlobal5::FormShow()
{
    if (Estilo == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll(); // typing replaces the word of the last lookup
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    // The grid takes the focus also when the search stops silently on several rows, so that Enter
    // confirms the first of them.
    try {
        B_LocalizaClick();
    } catch (const platform::SilentAbort&) {
        DBGrid1->setFocus();
        throw;
    }
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    // Non-spontaneous shows are the ones the application asks for (show, exec), not the window
    // system restoring the window. The widths are refitted and the focus set only for those, and
    // only after the base class has laid the dialog out.
    QDialog::showEvent(event);
    // The widths the rows need are measured against the grid's real width, known once it is laid out.
    if (!event->spontaneous()) AjustaColunas();
    if (!event->spontaneous()) platform::runGuarded([this] { FormShow(); });
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event)
{
    // Every size change of the grid's viewport gives the description the new leftover width.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Resize) EstendeDescricao();
    if (watched == Word_Search) {
        // Accepting ShortcutOverride makes Enter arrive as a KeyPress in the word instead of
        // firing OK1's shortcut.
        if (event->type() == QEvent::ShortcutOverride && EhEnter(static_cast<QKeyEvent*>(event)->key())) {
            event->accept(); // Enter here is the search, not the window's OK
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Every key in the word passes through Word_SearchKeyDown under the guard. Enter is
            // then swallowed so the edit does not handle it as well; other keys go on to be typed.
            platform::runGuarded([&] { Word_SearchKeyDown(key); });
            if (EhEnter(key)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::AcompanhaLinhaAtual(int row)
{
    // Rows outside the model, including -1 for no record, leave the grid as it is.
    if (row < 0 || row >= DataSource1->rowCount()) return;
    const QModelIndex atual = DBGrid1->currentIndex();
    // When the grid is already on the row, nothing changes, which ends the round trip started by
    // the currentRowChanged connection.
    if (atual.isValid() && atual.row() == row) return;
    // The column is the current one when it is visible, else the first visible column, else 0, so
    // the current index never lands on a hidden ROWID when another column exists.
    int coluna = atual.isValid() && !DBGrid1->isColumnHidden(atual.column()) ? atual.column() : -1;
    for (int i = 0; coluna < 0 && i < DataSource1->columnCount(); ++i)
        if (!DBGrid1->isColumnHidden(i)) coluna = i;
    if (coluna < 0) coluna = 0;
    // The whole row is selected and becomes current, clearing the earlier selection, as the grid's
    // row selection expects.
    DBGrid1->selectionModel()->setCurrentIndex(
        DataSource1->index(row, coluna), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
