/*
 * Builds the return-block detail on top of the document dialog, with this dialog's groups and
 * selection bar added to the base's layouts. Ticks in the grid's check column drive the count and
 * weight totals of the marked labels. Abre fills the return's labels from the same record query
 * the base reads. The release checks the fields, gathers the marked rows the grid shows, asks for
 * confirmation and writes them as a partial release, then says how many labels were skipped.
 */
#include <forms/quality/U_BloqueioProducaoDetalheDevolucao.h>

#include <data/U_Rotinas.h>
#include <forms/common/Icones.h>
#include <forms/quality/GradeQualidade.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QStyle>

#include "ui_U_BloqueioProducaoDetalheDevolucao.h"

using platform::Dialogs;

// Passing true makes the base use the return record query, the return label query, a leading
// selection column and the SELECIONADO check field.
TF_BloqueioProducaoDetalheDevolucao::TF_BloqueioProducaoDetalheDevolucao(QWidget* owner)
    : TF_BloqueioProducaoDetalheDocumento(owner, true)
{
    setObjectName(QStringLiteral("F_BloqueioProducaoDetalheDevolucao"));
    // The return's groups sit beside "Bloqueio", the selection bar under the grid.
    auto* partes = new QWidget(this);
    Ui::BloqueioProducaoDetalheDevolucao ui;
    ui.setupUi(partes);
    LayoutTopo->addWidget(ui.PnlDevolucao);
    LayoutCorpo->addWidget(ui.PnlSelecao);
    // Adding the panels to the base layouts reparents them, so deleting the temporary holder
    // removes only the empty holder.
    delete partes;
    GrpSituacao = ui.GrpSituacao;
    Lbl_Resultado = ui.Lbl_Resultado;
    Lbl_SituacaoDescricao = ui.Lbl_SituacaoDescricao;
    GrpDevolucao = ui.GrpDevolucao;
    Lbl_BoletimOcorrencia = ui.Lbl_BoletimOcorrencia;
    Lbl_Pedido = ui.Lbl_Pedido;
    Lbl_NotaDevolucao = ui.Lbl_NotaDevolucao;
    Lbl_Especie = ui.Lbl_Especie;
    Lbl_Serie = ui.Lbl_Serie;
    SpeedButton7 = ui.SpeedButton7;
    SpeedButton8 = ui.SpeedButton8;
    SpeedButton9 = ui.SpeedButton9;
    SpeedButton10 = ui.SpeedButton10;
    Lbl_QtdeDevolucaoSelecionado = ui.Lbl_QtdeDevolucaoSelecionado;
    Lbl_PesoDevolucaoSelecionado = ui.Lbl_PesoDevolucaoSelecionado;

    // Each selection-bar button paired with the name of its icon.
    const std::pair<QToolButton*, const char*> icones[] = {{SpeedButton7, "selecionar-todos"},
                                                           {SpeedButton8, "desmarcar-todos"},
                                                           {SpeedButton9, "inverter-selecao"},
                                                           {SpeedButton10, "exportar"}};
    for (const auto& [botao, icone] : icones)
        botao->setIcon(Icone(QString::fromLatin1(icone)));
    using T = TF_BloqueioProducaoDetalheDevolucao;
    connect(SpeedButton7, &QToolButton::clicked, this, platform::guarded(this, &T::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, platform::guarded(this, &T::SpeedButton8Click));
    connect(SpeedButton9, &QToolButton::clicked, this, platform::guarded(this, &T::SpeedButton9Click));
    connect(SpeedButton10, &QToolButton::clicked, this, platform::guarded(this, &T::SpeedButton10Click));
    // Every tick or untick in the grid recomputes the marked totals.
    connect(Grid_LoteEntrada, &platform::ResultGrid::checkChanged, this,
            platform::guarded(this, &T::TotalizaEtiquetasSelecionadas));
    // A new list of labels has no marks.
    Qr_Lote_Entrada->afterOpen = [this](platform::Query&) { TotalizaEtiquetasSelecionadas(); };
    // Shows the totals once before any label list has been loaded.
    TotalizaEtiquetasSelecionadas();
}

// The base must read the record first: each texto call reads a column of that row and yields an
// empty string when there is none.
void TF_BloqueioProducaoDetalheDevolucao::Abre(qint64 id)
{
    TF_BloqueioProducaoDetalheDocumento::Abre(id);
    Lbl_Resultado->setText(texto("RESULTADO"));
    Lbl_SituacaoDescricao->setText(texto("SITUACAO_DESCRICAO"));
    Lbl_BoletimOcorrencia->setText(texto("ID_BOLETIM_OCORRENCIA_DEV"));
    Lbl_Pedido->setText(texto("SEQUENCIAL_PEDIDO"));
    Lbl_NotaDevolucao->setText(texto("NOTA_ENTRADA"));
    Lbl_Especie->setText(texto("ESPECIE"));
    Lbl_Serie->setText(texto("SERIE"));
}

// Cleared first, so a closed query leaves an empty list and returns 0. Only rows whose SELECIONADO
// is exactly 1 count. For example, with 4 rows shown and rows 1 and 3 marked, their
// ID_LOTE_ENTRADA values go in that order and 2 is returned.
int TF_BloqueioProducaoDetalheDevolucao::CarregaEtiquetasSelecionadas()
{
    V_Etiquetas.clear();
    const platform::Query& q = *Qr_Lote_Entrada;
    if (!q.active()) return 0;
    const int cSel = q.fieldIndex(QStringLiteral("SELECIONADO"));
    const int cId = q.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    // The rows the grid shows: a marked row its own filter hides is not released.
    for (int linha : Grid_LoteEntrada->rowsInViewOrder())
        if (q.value(linha, cSel).toInt() == 1) V_Etiquetas << q.value(linha, cId).toLongLong();
    return int(V_Etiquetas.size());
}

// Marks every row, no row or the inverse through GradeQualidade, then refreshes the totals.
void TF_BloqueioProducaoDetalheDevolucao::MarcaEtiquetas(Marcacao modo)
{
    GradeQualidade::Marca(Grid_LoteEntrada, modo);
    TotalizaEtiquetasSelecionadas();
}

// Totals the marked rows by ID_LOTE_ENTRADA, with QUANTIDADE_ETIQUETA and PESO summed into the two
// selection labels.
void TF_BloqueioProducaoDetalheDevolucao::TotalizaEtiquetasSelecionadas()
{
    GradeQualidade::MostraTotais(
        Lbl_QtdeDevolucaoSelecionado, Lbl_PesoDevolucaoSelecionado,
        GradeQualidade::TotalizaMarcadas(Grid_LoteEntrada, QStringLiteral("ID_LOTE_ENTRADA"),
                                         QStringLiteral("QUANTIDADE_ETIQUETA"), QStringLiteral("PESO")));
}

void TF_BloqueioProducaoDetalheDevolucao::SpeedButton7Click()
{
    MarcaEtiquetas(Marcacao::Todos);
}

void TF_BloqueioProducaoDetalheDevolucao::SpeedButton8Click()
{
    MarcaEtiquetas(Marcacao::Nenhum);
}

void TF_BloqueioProducaoDetalheDevolucao::SpeedButton9Click()
{
    MarcaEtiquetas(Marcacao::Inverter);
}

void TF_BloqueioProducaoDetalheDevolucao::SpeedButton10Click()
{
    GradeQualidade::ExportaSemSelecao(Grid_LoteEntrada);
}

// The checks come first, and each refusal ends the command. The marks are counted only after the
// sector, motive and opinion pass.
void TF_BloqueioProducaoDetalheDevolucao::B_DesbloqueioClick()
{
    ValidaDesbloqueio(
        {QStringLiteral("ATENÇÃO! É necessário informar o campo \"Setor Responsável\"."),
         QStringLiteral("ATENÇÃO! É necessário informar o campo \"Motivo Desbloqueio\"."),
         QStringLiteral("ATENÇÃO! É necessário informar o campo Parecer para o Desbloqueio!."),
         QStringLiteral(
             "ATENÇÃO! Para realizar o Desbloqueio, é necessário informar o Parecer com valor maior que "
             "10 caracteres!.")});
    // Nothing marked among the shown rows: a warning, and the dialog stays open with its fields as
    // typed.
    if (CarregaEtiquetasSelecionadas() == 0) {
        Dialogs::current().warning(
            QStringLiteral("ATENÇÃO! É necessário selecionar as Etiquetas para realizar esta operação!"));
        return;
    }
    if (!Dialogs::current().confirm(
            QStringLiteral("Confirma o Desbloqueio da(s) Etiqueta(s) selecionada(s)?"))) {
        // The marks stay for another try; the key list carries nothing.
        LimpaClausulaIn(ListaChaves::EtiquetasParciais);
        return;
    }
    // The marked labels travel to the write in key list 10, filled and emptied inside its transaction.
    if (!Grava(OperacaoBloqueio::LiberacaoParcial, V_Etiquetas)) {
        // A failed write closes the dialog as Rejected once Grava has shown its error.
        done(QDialog::Rejected);
        return;
    }
    // With 5 labels marked, 3 written and 2 skipped, the second message reads "3 etiqueta(s)
    // desbloqueada(s). As demais 2 …". With 0 written, only the first message appears. When all 5
    // are written, no message is shown.
    if (resultado.gravadas == 0)
        Dialogs::current().information(
            QStringLiteral("Nenhuma etiqueta foi desbloqueada: as etiquetas selecionadas já foram "
                           "desbloqueadas ou bloqueadas em outro documento por outro "
                           "usuário."));
    else if (resultado.ignoradas > 0)
        Dialogs::current().information(
            QStringLiteral(
                "%1 etiqueta(s) desbloqueada(s). As demais %2 já foram desbloqueadas ou bloqueadas em outro "
                "documento por outro usuário.")
                .arg(resultado.gravadas)
                .arg(resultado.ignoradas));
    // Accepted even when nothing was written, so the caller refreshes either way.
    done(QDialog::Accepted);
}
