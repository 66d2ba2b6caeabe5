#include "C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}
