#pragma once

#include <QDialog>

// The shop floor's large alert box, with an error sound on every show.
class TF_ImpressaoEtiquetasMensagem : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget* owner = nullptr);
    int resultado = 0;
};
