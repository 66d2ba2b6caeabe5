#include "U_BloqueioProducao.h"

#include <QLabel>
#include <QVBoxLayout>

TF_BloqueioProducao* F_BloqueioProducao = nullptr;

TF_BloqueioProducao::TF_BloqueioProducao(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_BloqueioProducao"));
    setWindowTitle(QStringLiteral("Controle de Qualidade"));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1280, 800);
}
