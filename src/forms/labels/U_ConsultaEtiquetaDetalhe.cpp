/*
 * A modal dialog that lists where one label's meat came from, in a grid bound to
 * Q_LoteEntradaDetalhe, with the weight shown to three decimals. exibirDetalhes reopens the query
 * with the lot-entry id and the date, and runs the dialog only when rows come back.
 */
#include <forms/labels/U_ConsultaEtiquetaDetalhe.h>

#include <data/AliasBanco.h>
#include <data/labels/ConsultaRastreabilidade.h>
#include <platform/widgets/Dialogs.h>

#include "ui_U_ConsultaEtiquetaDetalhe.h"

namespace {
platform::ResultGrid::Column coluna(const char* campo, const char* titulo, const QString& mascara = {})
{
    platform::ResultGrid::Column c;
    c.field = QString::fromLatin1(campo);
    c.caption = QString::fromUtf8(titulo);
    c.mask = mascara;
    return c;
}
} // namespace

TF_ConsultaEtiquetaDetalhe::TF_ConsultaEtiquetaDetalhe(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ConsultaEtiquetaDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Rastreabilidade"));
    setWindowModality(Qt::ApplicationModal);
    resize(760, 360);
    auto* corpo = new QWidget(Corpo);
    // ui is local. Only the widgets it creates outlive the constructor, because they are parented
    // to corpo.
    Ui::ConsultaEtiquetaDetalhe ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo, 1);
    Grid_Detalhe = ui.Grid_Detalhe;
    Q_LoteEntradaDetalhe = new platform::Query(this, AliasBanco);
    Q_LoteEntradaDetalhe->setObjectName(QStringLiteral("Q_LoteEntradaDetalhe"));
    Grid_Detalhe->setQuery(Q_LoteEntradaDetalhe);
    Grid_Detalhe->setColumns({coluna("DATA_ABATE", "Data Abate"), coluna("LOTE_RECEPCAO", "Lote/Recepção"),
                              coluna("PROCEDENCIA", "Procedência"),
                              coluna("PESO", "Peso", QStringLiteral("##,###,##0.000"))});
    Grid_Detalhe->setColumnsFillWidth(true);
    FormCreate();
}

void TF_ConsultaEtiquetaDetalhe::exibirDetalhes(qint64 idLoteEntrada, const QDateTime& dataAbate)
{
    // The query is closed first so the new parameters take effect on the next open.
    Q_LoteEntradaDetalhe->close();
    PreparaConsultaLoteEntradaDetalhe(*Q_LoteEntradaDetalhe, idLoteEntrada, dataAbate);
    Q_LoteEntradaDetalhe->open();
    // An empty result gives a warning and returns before exec, so the dialog is never shown empty.
    if (Q_LoteEntradaDetalhe->isEmpty()) {
        platform::Dialogs::current().warning(QStringLiteral("Etiqueta informada não possui detalhes!"));
        return;
    }
    exec();
}
