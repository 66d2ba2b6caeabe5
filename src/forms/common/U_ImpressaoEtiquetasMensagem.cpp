#include "U_ImpressaoEtiquetasMensagem.h"

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* owner) : QDialog(owner) {}
