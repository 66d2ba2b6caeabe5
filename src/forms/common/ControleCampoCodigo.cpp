/*
 * Ties code fields of a screen to their lookups. Registra records each field and installs an exit
 * rule on the screen. When the field has a button, it also wires the button click and, if F3 is
 * enabled for the field, a key rule. Leaving a field resolves its typed code through the field's
 * description callback into the caption and the id it points to, or runs the field's own rule
 * instead. The button opens the shared lookup dialog and then runs the same exit logic on the
 * chosen value.
 */
#include <forms/common/ControleCampoCodigo.h>

#include <forms/common/C_Form5.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/NumericEdit.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

using platform::Dialogs;

ControleCampoCodigo::ControleCampoCodigo(TF_Single_Form5* tela) : QObject(tela), m_tela(tela) {}

void ControleCampoCodigo::Registra(const CampoCodigo& campo)
{
    m_campos.push_back(campo);
    QLineEdit* edit = campo.edit;
    // The exit rule captures only the edit; Sai finds the field's entry again by the edit, so the
    // registered copy in m_campos is the one used.
    m_tela->RegistraSaida(edit, [this, edit] { Sai(edit); });
    if (campo.botao) {
        // The F3 key rule exists only when the field has both a button and F3 enabled.
        if (campo.f3) m_tela->RegistraTecla(edit, [this, edit](int key) { TeclaCampo(edit, key); });
        connect(campo.botao, &QAbstractButton::clicked, this,
                platform::guarded(this, &ControleCampoCodigo::AbrePesquisaCampo, campo.botao));
    }
}

void ControleCampoCodigo::Registra(const std::vector<CampoCodigo>& campos)
{
    for (const CampoCodigo& c : campos)
        Registra(c);
}

const CampoCodigo* ControleCampoCodigo::Campo(const QObject* controle) const
{
    if (!controle) return nullptr;
    for (const CampoCodigo& c : m_campos)
        if (c.edit == controle || (c.botao && c.botao == controle)) return &c;
    return nullptr;
}

QString ControleCampoCodigo::Sufixo(const QObject* controle)
{
    // The first three characters of the object name are dropped: "Ed_Produto" gives "Produto".
    // This suffix names the field in the messages and chooses the empty caption.
    return controle->objectName().mid(3);
}

QString ControleCampoCodigo::PorNome(const QString& sufixo)
{
    return sufixo.endsWith(QLatin1Char('o')) ? QStringLiteral("<Todos>") : QStringLiteral("<Todas>");
}

bool ControleCampoCodigo::ResolveCodigoCampo(QWidget* campo)
{
    const CampoCodigo* c = Campo(campo);
    if (!c) return false;
    const QString sufixo = Sufixo(c->edit);
    auto esquece = [c] {
        if (c->id) *c->id = 0;
    };
    const QString texto = c->edit->text().trimmed();
    if (texto.isEmpty() || texto == QStringLiteral("0")) {
        if (c->legenda) c->legenda->setText(c->vazio ? *c->vazio : PorNome(sufixo));
        esquece();
        return false;
    }
    // A field without a description callback is not checked at all.
    if (!c->descricao) return false;
    const auto* numerico = qobject_cast<const platform::NumericEdit*>(c->edit);
    // A numeric edit gives its value; plain text is parsed, and text that is not a number gives 0.
    const qint64 codigo = numerico ? qint64(numerico->value()) : texto.toLongLong();
    const std::optional<DescricaoCodigo> achou = c->descricao(codigo);
    // An unknown code warns, clears the caption, zeroes the id and ends through the silent abort,
    // which puts the focus back in the field.
    if (!achou) {
        Dialogs::current().warning(QStringLiteral("ATENÇÃO! ") + sufixo + QStringLiteral(" não localizada") +
                                   QStringLiteral(".Por favor verifique."));
        if (c->legenda) c->legenda->clear();
        esquece();
        platform::abortSilently();
    }
    if (c->legenda) c->legenda->setText(platform::formatValue(achou->descricao));
    if (c->id) *c->id = achou->sequencial;
    // The caption repaints before whatever comes next.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void ControleCampoCodigo::Sai(QWidget* campo)
{
    const CampoCodigo* c = Campo(campo);
    if (!c) return;
    if (c->regraPropria)
        c->regraPropria();
    else
        ResolveCodigoCampo(c->edit);
}

void ControleCampoCodigo::AbrePesquisaCampo(QWidget* controle)
{
    const CampoCodigo* c = Campo(controle);
    if (!c || !c->botao || !c->lista) return;
    // A disabled button opens nothing, also when F3 asks for the lookup.
    if (!c->botao->isEnabled()) return;
    if (c->antesDaPesquisa) c->antesDaPesquisa();
    QLineEdit* edit = c->edit;
    // The focus goes to the edit before the dialog opens, so the field is the one focused when the
    // chosen value is written.
    edit->setFocus();
    // The result is column 1 of the list and the search starts on column 2, with the field's
    // preset operator.
    const QVariant valor = F_PesquisaGlobal5->Open(c->lista(), 1, 2, c->operadorPadrao,
                                                   TF_PesquisaGlobal5::pgWordSearch, QString());
    // A cancelled lookup leaves the field as it was.
    if (valor.isNull()) return;
    bool numero = false;
    const double v = valor.toDouble(&numero);
    // A numeric edit takes the number when the value converts; any other case takes the formatted
    // text.
    if (auto* numerico = qobject_cast<platform::NumericEdit*>(edit); numerico && numero)
        numerico->setValue(v);
    else
        edit->setText(platform::formatValue(valor));
    // The chosen code runs the same exit logic as leaving the field, so the caption and the id are
    // refreshed at once.
    Sai(edit);
}

void ControleCampoCodigo::TeclaCampo(QWidget* campo, int key)
{
    if (key != Qt::Key_F3) return;
    const CampoCodigo* c = Campo(campo);
    if (!c || !c->botao || !c->f3) return;
    // Without the failure notice, F3 clicks the button, so the guarded click handler deals with
    // errors. With it, catch(...) turns any failure, the silent abort included, into an error box
    // naming the field's suffix.
    if (!c->avisaFalhaF3) {
        c->botao->click();
        return;
    }
    try {
        AbrePesquisaCampo(c->edit);
    } catch (...) {
        Dialogs::current().error(QStringLiteral("Falha na pesquisa do Campo (") + Sufixo(c->edit) +
                                 QStringLiteral(")."));
    }
}
