#include "C_Form5.h"

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {}
