/*
 * A modal dialog that lists a box's addressing moves in a grid bound to Q_Enderecamento: entry and
 * exit dates, room, address and user. Abre only reopens the query for a lot-entry id. The caller
 * checks for rows and calls exec itself, as lblEnderecoClick does.
 */
#include <forms/labels/U_ConsultaEtiquetaEnderecamento.h>

#include <data/AliasBanco.h>
#include <data/labels/ConsultaRastreabilidade.h>

#include "ui_U_ConsultaEtiquetaEnderecamento.h"

TF_ConsultaEtiquetaEnderecamento::TF_ConsultaEtiquetaEnderecamento(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ConsultaEtiquetaEnderecamento"));
    setWindowTitle(QStringLiteral("Movimentação de Endereçamento"));
    setWindowModality(Qt::ApplicationModal);
    resize(760, 360);
    auto* corpo = new QWidget(Corpo);
    // ui is local. Only the widgets it creates outlive the constructor, because they are parented
    // to corpo.
    Ui::ConsultaEtiquetaEnderecamento ui;
    ui.setupUi(corpo);
    CorpoLayout->addWidget(corpo, 1);
    Grid_Enderecamento = ui.Grid_Enderecamento;
    Q_Enderecamento = new platform::Query(this, AliasBanco);
    Q_Enderecamento->setObjectName(QStringLiteral("Q_Enderecamento"));
    Grid_Enderecamento->setQuery(Q_Enderecamento);
    QList<platform::ResultGrid::Column> colunas;
    // None of these columns gets a mask, so dates show in the grid's default format. Captions are
    // read as UTF-8, for their accents.
    for (auto [campo, titulo] :
         std::initializer_list<std::pair<const char*, const char*>>{{"DATA_ENTRADA", "Data Entrada"},
                                                                    {"DATA_SAIDA", "Data Saída"},
                                                                    {"DESCRICAO_CAMARA", "Câmara"},
                                                                    {"DESCRICAO_ENDERECO", "Endereço"},
                                                                    {"USUARIO", "Usuário"}}) {
        platform::ResultGrid::Column c;
        c.field = QString::fromLatin1(campo);
        c.caption = QString::fromUtf8(titulo);
        colunas << c;
    }
    Grid_Enderecamento->setColumns(colunas);
    Grid_Enderecamento->setColumnsFillWidth(true);
    FormCreate();
}

void TF_ConsultaEtiquetaEnderecamento::Abre(qint64 idLoteEntrada)
{
    // Closing first lets PreparaConsultaEnderecamento set the new id before the query opens again.
    Q_Enderecamento->close();
    PreparaConsultaEnderecamento(*Q_Enderecamento, idLoteEntrada);
    Q_Enderecamento->open();
}
