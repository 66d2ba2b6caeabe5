#pragma once

#include <QIcon>
#include <QString>

// The module's own glyphs: SVG files drawn for its buttons, in the resource "icones" (forms/common/icones,
// listed in icones.qrc). `nome` is the file's name without ".svg": "localizar", "bloquear", "sair", ...
// Being drawings, they stay sharp at any size, and their disabled look (greyed) comes from the style.
QIcon Icone(const QString& nome);
