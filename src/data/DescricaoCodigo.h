#pragma once

#include <QVariant>
#include <QtGlobal>

// What a code field's description query found for a code: the caption to show and, for the fields that
// keep one, the catalogue row's id (0 when the query has none).
struct DescricaoCodigo
{
    QVariant descricao;
    qint64 sequencial = 0;
};
