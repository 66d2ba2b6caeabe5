#include "U_Erro.h"

#include <Dialogs.h>
#include <Exception.h>

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* owner) : QDialog(owner) {}

void TF_Erro::Translate(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const platform::Exception*>(&e))
        platform::Dialogs::current().error(ours->message());
    else
        platform::Dialogs::current().error(QString::fromUtf8(e.what()));
}
