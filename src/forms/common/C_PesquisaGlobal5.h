#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace platform {
class Query;
class QueryModel;
} // namespace platform

// The code lookup dialog every lookup button of the module reuses.
//
// The caller hands over a SELECT; the dialog wraps it as an inline view and shows its rows. The operator
// narrows them with a search on one column and sorts them by clicking a title; confirming hands back one
// value of the current row. The search and the sorting edit whole lines of the query text, found through
// two marker comments, so a search survives a sort and the other way round.
//
// One instance lives as long as the module and keeps the search word and the case mode between lookups.
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the rows of `SQL` modally and returns column `ResultField` (1-based) of the row the operator
    // confirms, typed as the column is; null when the operator cancels. `DefaultField` and
    // `DefaultOperator` (1-based) preselect the search column and operator; `OrderField`, when not
    // empty, is the column alias to sort by. A database error while opening the list is raised before
    // anything is shown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    QWidget* Panel_ToolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QTableView* DBGrid1;
    platform::Query* Query;
    platform::QueryModel* DataSource1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // Handlers; the widgets reach them through the event guard, tests call them directly.
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange();
    void Word_SearchKeyDown(int key);
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void QueryAfterOpen();
    void FormShow();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Localizar1Click();

    // The style of the current lookup: a word search or a plain list.
    pgStyle Estilo = pgWordSearch;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConfiguraEstilo(pgStyle Style, int DefaultField, int DefaultOperator);
    // Each column as wide as its title and its rows; the description (the widest text column) takes what
    // is left of the grid's width, so that no text is cut while there is room for it.
    void AjustaColunas();
    // The description's share of the width after the grid changed size; the other columns stay as they are.
    void EstendeDescricao();
    void AcompanhaLinhaAtual(int row);

    // Whether each column of the list (by upper-case name) holds text, as the list first opened.
    QHash<QString, bool> ColunaTexto;
    // The column that takes the rest of the width, and the width its own contents need.
    int m_colunaDescricao = -1;
    int m_larguraDescricao = 0;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
