#pragma once

#include <data/quality/TiposQualidade.h>

#include <QString>

class QLabel;
class QWidget;
namespace platform {
class NumericEdit;
}

// The exit rules of the responsible-sector and motive code fields of the documents tab and the block
// detail dialogs, which tell an unknown code from an inactive one and a motive of the other kind.

// Refuses a field's value: the warning, the caption emptied, the operator back in the field when it can
// take the focus, and the silent abort.
[[noreturn]] void RecusaCampo(const QString& aviso, QLabel* legenda, QWidget* campo);

// An empty field shows `vazio` and gives 0. An unknown code: "Setor Responsável inválido ou não
// cadastrado."; an inactive one: "Setor Responsável <description> inativo no sistema."; both refuse. A
// valid code shows its description and gives the sector's id.
qint64 SaiSetorResponsavel(platform::NumericEdit* edit, QLabel* legenda, const QString& vazio);

// As the sector, `campo` naming the field in the unknown and inactive messages ("Motivo Bloqueio",
// "Motivo Desbloqueio"); a motive of another kind than `tipo`: "Motivo Bloqueio <description> não é do
// tipo de Bloqueio." (or "Desbloqueio."). Gives the motive's id.
qint64 SaiMotivo(platform::NumericEdit* edit, QLabel* legenda, const QString& vazio, const QString& campo,
                 Operacao tipo);
