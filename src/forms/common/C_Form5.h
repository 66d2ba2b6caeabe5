#pragma once

#include "C_Global_Form5.h"

// A single screen: the frame with its "&Sair" button.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
};
