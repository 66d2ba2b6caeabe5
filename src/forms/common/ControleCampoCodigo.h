#pragma once

#include <data/DescricaoCodigo.h>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
class TF_Single_Form5;

// One code field of a screen: an edit ("edt" + suffix), its lookup button ("btn" + suffix) and its caption
// label, with what the field does on exit, on F3 and on a lookup.
struct CampoCodigo
{
    QLineEdit* edit = nullptr;
    QAbstractButton* botao = nullptr; // none: the field has no lookup
    QLabel* legenda = nullptr;
    // Caption of an empty field (text empty or "0"). Unset: "<Todos>" when the suffix ends in "o",
    // "<Todas>" otherwise.
    std::optional<QString> vazio;
    // Description of a code for the common exit rule; none: the caption stays as it is.
    std::function<std::optional<DescricaoCodigo>(qint64 codigo)> descricao;
    // The lookup list's SELECT, built when the lookup opens (it may depend on other fields).
    std::function<QString()> lista;
    // Search operator preselected in the lookup (1-based, 3 "Contendo").
    int operadorPadrao = 3;
    // Where the field keeps the catalogue id its description found (0 when none).
    qint64* id = nullptr;
    // The field's own rule on exit, run in place of the common rule.
    std::function<void()> regraPropria;
    // Runs before the lookup opens; refuses it by raising (a warning and the silent abort).
    std::function<void()> antesDaPesquisa;
    // F3 in the field opens its lookup.
    bool f3 = true;
    // F3 reports a failed lookup as "Falha na pesquisa do Campo (suffix)."; otherwise F3 clicks the
    // button and a failure reaches the application's handler like any click.
    bool avisaFalhaF3 = true;
};

// The code fields of one screen, from a table of descriptors: the exit rule (resolving the caption, or
// the field's own rule), F3 and the lookup through F_PesquisaGlobal5. Registers each field's exit and
// key rules with its screen, which runs them as the focus moves.
class ControleCampoCodigo : public QObject
{
public:
    explicit ControleCampoCodigo(TF_Single_Form5* tela);

    void Registra(const CampoCodigo& campo);
    void Registra(const std::vector<CampoCodigo>& campos);

    // The descriptor of the field an edit or a lookup button belongs to; null for any other control.
    const CampoCodigo* Campo(const QObject* controle) const;

    // A control's name without its three-letter prefix.
    static QString Sufixo(const QObject* controle);
    // The caption of an empty field whose suffix is `sufixo`, by the naming rule.
    static QString PorNome(const QString& sufixo);

    // The common exit rule. An empty field shows its empty caption and keeps no id (false). A code the
    // description does not find: warning "ATENÇÃO! " + suffix + " não localizada.Por favor verifique.",
    // empty caption, no id, silent abort. A found code: its description and id (true).
    bool ResolveCodigoCampo(QWidget* campo);
    // The field's exit rule: its own rule when it has one, the common rule otherwise.
    void Sai(QWidget* campo);
    // Opens the lookup of the field a button or an edit belongs to, unless its button is disabled; a
    // chosen value goes into the field and the field's exit rule runs.
    void AbrePesquisaCampo(QWidget* controle);
    // The key rule: F3 opens the lookup.
    void TeclaCampo(QWidget* campo, int key);

private:
    TF_Single_Form5* m_tela;
    std::vector<CampoCodigo> m_campos;
};
