#include <forms/common/Icones.h>

// The resource lives in a static library: nothing would link it into the module unless someone asks for it
// by name. Its initialiser is global, so it is asked for outside any namespace.
static void CarregaIcones()
{
    Q_INIT_RESOURCE(icones);
}

QIcon Icone(const QString& nome)
{
    static const bool carregados = (CarregaIcones(), true);
    (void)carregados;
    return QIcon(QStringLiteral(":/icones/") + nome + QStringLiteral(".svg"));
}
