#include <forms/common/C_PesquisaGlobal5.h>

#include <platform/core/Exception.h>
#include <platform/core/SilentAbort.h>
#include <platform/db/Query.h>
#include <platform/grid/QueryModel.h>
#include <platform/widgets/EventGuard.h>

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

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

const QString TF_PesquisaGlobal5::ClausulaWhere = QStringLiteral("/* Clausula WHERE */");
const QString TF_PesquisaGlobal5::ClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

namespace {

// The hourglass for one step; the default cursor comes back however the step ends.
class Ampulheta
{
public:
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

// A column name as a quoted identifier: the names come from the caller's aliases, blanks and accents
// included.
QString Identificador(QString nome)
{
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Literal(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A LIKE comparison in which % and _ keep their wildcard meaning and everything else stands for
// itself. PostgreSQL takes a backslash as LIKE's escape unless told otherwise, while SQLite and the
// production server take it as a plain character; naming it as the escape and doubling it makes it
// plain on every engine.
QString Like(QString padrao)
{
    if (!padrao.contains(QLatin1Char('\\'))) return QStringLiteral("LIKE ") + Literal(padrao);
    padrao.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QStringLiteral("LIKE ") + Literal(padrao) + QStringLiteral(" ESCAPE '\\'");
}

int UltimaLinha(const QStringList& linhas, const QString& marca)
{
    // Whole-line match: a search word quoting a marker sits inside a literal of its own line.
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        if (linhas.at(i).trimmed() == marca) return int(i);
    return -1;
}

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
    auto botao = [&](const QString& nome, const QString& caption, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(Panel_ToolBar);
        b->setObjectName(nome);
        b->setText(caption);
        b->setIcon(style()->standardIcon(glyph));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(70);
        b->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
        barra->addWidget(b);
        return b;
    };
    B_OK = botao(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    B_Cancela = botao(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    B_Localiza =
        botao(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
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
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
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

    Query = new platform::Query(this, QStringLiteral("Data_Base"));
    Query->setObjectName(QStringLiteral("Query"));
    Query->afterOpen = [this](platform::Query&) { QueryAfterOpen(); };
    DataSource1 = new platform::QueryModel(Query, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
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
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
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
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid() && Query->active() && atual.row() != Query->recNo())
                    Query->moveTo(atual.row());
            });

    Word_Search->setFocus();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // The closing line names the inline view: PostgreSQL refuses one without a name.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") PESQUISA"), ClausulaWhere,
                       ClausulaOrderBy};
    if (!OrderField.trimmed().isEmpty())
        linhas << QStringLiteral("ORDER BY ") + Identificador(OrderField.trimmed());
    Query->close();
    Query->setSql(linhas);

    struct Fecha
    {
        platform::Query* q;
        ~Fecha() { q->close(); }
    } fecha{Query};

    Query->open();
    ColunaTexto.clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ColunaTexto.insert(Query->fieldName(i).toUpper(), Query->fieldType(i) == platform::FieldType::Text);

    ConfiguraEstilo(Style, DefaultField, DefaultOperator);

    if (exec() != QDialog::Accepted) return {};
    const int coluna = ResultField - 1;
    if (!Query->active() || coluna < 0 || coluna >= Query->fieldCount())
        throw platform::Exception(QStringLiteral("A pesquisa não tem a coluna %1.").arg(ResultField));
    return Query->fieldValue(coluna);
}

void TF_PesquisaGlobal5::ConfiguraEstilo(pgStyle Style, int DefaultField, int DefaultOperator)
{
    Estilo = Style;
    const bool palavra = Style == pgWordSearch;
    B_Localiza->setVisible(palavra);
    Panel1->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
    if (!palavra) return;
    ComboBox1->clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ComboBox1->addItem(Query->fieldName(i));
    ComboBox1->setCurrentIndex(DefaultField - 1);
    // The preselected column stays selected when ROWID, before it, leaves the list.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (EhRowid(ComboBox1->itemText(i))) ComboBox1->removeItem(i);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor)
{
    // Neither engine takes a NUL inside a statement's text: it would cut the line short.
    QString v = valor;
    v.remove(QChar(u'\0'));
    v = v.trimmed();
    const QString percent = QStringLiteral("%");
    if (operador == QStringLiteral("Contendo")) return Like(percent + v + percent);
    if (operador == QStringLiteral("Iniciado")) return Like(v + percent);
    if (operador == QStringLiteral("Finalizado")) return Like(percent + v);
    static const QStringList comparacoes{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (comparacoes.contains(operador)) return operador + QLatin1Char(' ') + Literal(v);
    throw platform::Exception(QStringLiteral("Operador de pesquisa desconhecido: '%1'.").arg(operador));
}

QString TF_PesquisaGlobal5::ExpressaoColuna(const QString& coluna, bool comparaTexto) const
{
    // A column that does not hold text (a code, a date) is turned into text where it meets a text
    // function or LIKE: PostgreSQL has no UPPER or LIKE for numbers, and the production server converts
    // them the same way without being asked.
    const QString nome = Identificador(coluna);
    const bool texto = ColunaTexto.value(coluna.toUpper(), false);
    const QString comoTexto = texto ? nome : QStringLiteral("CAST(%1 AS VARCHAR)").arg(nome);
    if (RadioMaiuscula->isChecked()) return QStringLiteral("UPPER(%1)").arg(comoTexto);
    if (RadioMinuscula->isChecked()) return QStringLiteral("LOWER(%1)").arg(comoTexto);
    return comparaTexto ? comoTexto : nome;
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
    Ampulheta ampulheta;

    QStringList linhas = Query->sql();
    const int where = UltimaLinha(linhas, ClausulaWhere);
    const int orderBy = UltimaLinha(linhas, ClausulaOrderBy);
    if (where < 0 || orderBy < where)
        throw platform::Exception(
            QStringLiteral("A consulta da pesquisa não tem as marcas das suas cláusulas."));
    linhas.erase(linhas.begin() + where, linhas.begin() + orderBy);

    const QString operador = ComboBox2->currentText();
    QString valor = Word_Search->text();
    if (RadioMaiuscula->isChecked())
        valor = valor.toUpper();
    else if (RadioMinuscula->isChecked())
        valor = valor.toLower();
    const bool padrao = operador == QStringLiteral("Iniciado") || operador == QStringLiteral("Finalizado") ||
                        operador == QStringLiteral("Contendo"); // LIKE
    const QString linha = QStringLiteral("WHERE ") + ExpressaoColuna(ComboBox1->currentText(), padrao) +
                          QLatin1Char(' ') + Predicado(operador, valor);
    linhas.insert(where, ClausulaWhere);
    linhas.insert(where + 1, linha);

    Query->setSql(linhas);
    Query->open();

    if (Query->recordCount() == 1) {
        B_OKClick();
    } else if (Query->recordCount() >= 2) {
        Query->first();
        platform::abortSilently();
    }
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(int key)
{
    if (EhEnter(key)) Localizar1Click();
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    if (!Query->active() || column < 0 || column >= Query->fieldCount()) return;
    Ampulheta ampulheta;

    QStringList linhas = Query->sql();
    const int orderBy = UltimaLinha(linhas, ClausulaOrderBy);
    if (orderBy >= 0) linhas.erase(linhas.begin() + orderBy, linhas.end());
    linhas << ClausulaOrderBy << QStringLiteral("ORDER BY ") + Identificador(Query->fieldName(column));

    Query->setSql(linhas);
    Query->open();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (int i = 0; i < Query->fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, EhRowid(Query->fieldName(i)));
}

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
    QDialog::showEvent(event);
    if (!event->spontaneous()) platform::runGuarded([this] { FormShow(); });
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Word_Search) {
        if (event->type() == QEvent::ShortcutOverride && EhEnter(static_cast<QKeyEvent*>(event)->key())) {
            event->accept(); // Enter here is the search, not the window's OK
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            platform::runGuarded([&] { Word_SearchKeyDown(key); });
            if (EhEnter(key)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::AcompanhaLinhaAtual(int row)
{
    if (row < 0 || row >= DataSource1->rowCount()) return;
    const QModelIndex atual = DBGrid1->currentIndex();
    if (atual.isValid() && atual.row() == row) return;
    int coluna = atual.isValid() && !DBGrid1->isColumnHidden(atual.column()) ? atual.column() : -1;
    for (int i = 0; coluna < 0 && i < DataSource1->columnCount(); ++i)
        if (!DBGrid1->isColumnHidden(i)) coluna = i;
    if (coluna < 0) coluna = 0;
    DBGrid1->selectionModel()->setCurrentIndex(
        DataSource1->index(row, coluna), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
