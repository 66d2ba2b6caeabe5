// The open-holds panel of the quality-control screen ("Painel"): which holds of the company are open, since
// when and how much meat they hold, by kind, sector and motive, with a chart of the weight by age band and
// sector. The statement and the bands' edges are the data wing's (data/quality/ConsultaPainel.h).
#include <forms/quality/U_BloqueioProducao.h>

#include "ui_U_BloqueioProducao.h"

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <data/U_Rotinas.h>
#include <data/quality/ConsultaPainel.h>
#include <forms/common/Icones.h>
#include <forms/quality/GradeQualidade.h>
#include <platform/core/SilentAbort.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QCursor>
#include <QSplitter>
#include <QToolTip>

#include <map>

using namespace GradeQualidade;
using platform::Dialogs;

namespace {

const QString kQtde = QStringLiteral("###,###,##0");
const QString kPeso = QStringLiteral("###,###,##0.000");

double numero(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// A sector as the chart's legend names it: its code and description, or the want of one.
QString NomeSetor(const platform::Query& q, int linha)
{
    const QVariant codigo = q.value(linha, q.fieldIndex(QStringLiteral("CODIGO_SETOR")));
    const QString descricao = q.value(linha, q.fieldIndex(QStringLiteral("DESCRICAO_SETOR"))).toString();
    if (codigo.isNull()) return QStringLiteral("(sem setor)");
    return QString::number(qlonglong(numero(codigo))) + QStringLiteral(" - ") + descricao;
}

// The weight of every band by sector, over all the panel's rows (both kinds, every motive): the bars of
// one sector side by side over each band. A new chart each time: a chart whose series and axes are taken
// out and put back keeps painting the old axes.
void MontaGrafico(QChartView* vista, const platform::Query& q)
{
    auto* grafico = new QChart;
    grafico->setTitle(QStringLiteral("Peso bloqueado por faixa de idade e setor"));
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->legend()->setAlignment(Qt::AlignRight);
    // The axis' weights in the plant's format, as the grid's.
    grafico->setLocalizeNumbers(true);
    grafico->setLocale(platform::plantLocale());
    QChart* anterior = vista->chart();
    vista->setChart(grafico);
    delete anterior;
    if (!q.active() || q.isEmpty()) return;

    std::map<QString, std::array<double, FaixaIdade::Quantidade>> porSetor;
    QStringList ordem; // sectors in the grid's order
    for (int linha = 0; linha < q.recordCount(); ++linha) {
        const QString setor = NomeSetor(q, linha);
        auto [it, novo] = porSetor.try_emplace(setor);
        if (novo) {
            it->second.fill(0);
            ordem << setor;
        }
        for (int f = 1; f <= FaixaIdade::Quantidade; ++f)
            it->second[size_t(f - 1)] +=
                numero(q.value(linha, q.fieldIndex(QStringLiteral("PESO_FAIXA_%1").arg(f))));
    }
    auto* serie = new QBarSeries;
    double maior = 0;
    for (const QString& setor : ordem) {
        auto* barras = new QBarSet(setor);
        for (double peso : porSetor[setor]) {
            *barras << peso;
            maior = std::max(maior, peso);
        }
        // The bar's figure in the plant's format where the pointer rests on it.
        QObject::connect(barras, &QBarSet::hovered, barras, [barras](bool sobre, int faixa) {
            if (!sobre) {
                QToolTip::hideText();
                return;
            }
            QToolTip::showText(QCursor::pos(), barras->label() + QStringLiteral("\n") +
                                                   FaixaIdade::Titulo(faixa + 1) + QStringLiteral(": ") +
                                                   platform::formatNumber(barras->at(faixa), kPeso) +
                                                   QStringLiteral(" kg"));
        });
        serie->append(barras);
    }
    grafico->addSeries(serie);
    auto* faixas = new QBarCategoryAxis;
    for (int f = 1; f <= FaixaIdade::Quantidade; ++f)
        faixas->append(FaixaIdade::Titulo(f));
    grafico->addAxis(faixas, Qt::AlignBottom);
    serie->attachAxis(faixas);
    auto* pesos = new QValueAxis;
    pesos->setTitleText(QStringLiteral("Peso (kg)"));
    pesos->setLabelFormat(QStringLiteral("%.0f"));
    pesos->setRange(0, maior > 0 ? maior * 1.1 : 1);
    pesos->applyNiceNumbers();
    grafico->addAxis(pesos, Qt::AlignLeft);
    serie->attachAxis(pesos);
}

} // namespace

void TF_BloqueioProducao::MontaPainel()
{
    TbS_Painel = ui->TbS_Painel;
    Lbl_ResumoPainel = ui->Lbl_ResumoPainel;
    Lbl_PosicaoPainel = ui->Lbl_PosicaoPainel;
    Grid_Painel = ui->Grid_Painel;
    Chv_Painel = ui->Chv_Painel;
    Spb_DocumentosPainel = ui->Spb_DocumentosPainel;
    Spb_ExportaPainel = ui->Spb_ExportaPainel;
    ui->Spl_Painel->setStretchFactor(0, 1);
    ui->Spl_Painel->setStretchFactor(1, 1);

    Qr_Painel = new platform::Query(this, AliasBanco);
    Qr_Painel->setObjectName(QStringLiteral("Qr_Painel"));
    Qr_Painel->setSql(ConsultaPainelSQL());
    Qr_Painel->afterOpen = [this](platform::Query&) { Qr_PainelAfterOpen(); };
    Qr_Painel->afterClose = [this](platform::Query&) { Qr_PainelAfterClose(); };

    QList<Coluna> colunas{
        colunaOculta("TIPO_BLOQUEIO", false),
        coluna("DESCRICAO_TIPO", "Tipo"),
        coluna("CODIGO_SETOR", "Setor"),
        coluna("DESCRICAO_SETOR", "Descrição Setor"),
        coluna("CODIGO_MOTIVO_BLOQUEIO", "Motivo"),
        coluna("DESCRICAO_MOTIVO", "Descrição Motivo"),
        colunaQuantidade("QTDE_BLOQUEIOS", "Bloqueios", platform::ResultGrid::Summary::Sum),
        colunaQuantidade("QTDE_ETIQUETAS", "Quantidade Etiquetas", platform::ResultGrid::Summary::Sum),
        colunaPeso("PESO_ETIQUETAS", "Peso Etiquetas"),
        coluna("DATA_MAIS_ANTIGA", "Bloqueio Mais Antigo"),
    };
    for (int f = 1; f <= FaixaIdade::Quantidade; ++f) {
        Coluna qtde = colunaQuantidade("QTDE_FAIXA", "", platform::ResultGrid::Summary::Sum);
        qtde.field = QStringLiteral("QTDE_FAIXA_%1").arg(f);
        qtde.caption = QStringLiteral("Qtde ") + FaixaIdade::Titulo(f);
        Coluna peso = colunaPeso("PESO_FAIXA", "");
        peso.field = QStringLiteral("PESO_FAIXA_%1").arg(f);
        peso.caption = QStringLiteral("Peso ") + FaixaIdade::Titulo(f);
        colunas << qtde << peso;
    }
    colunas << colunaOculta("ID_SETOR_INDUSTRIA", false) << colunaOculta("ID_MOTIVO_BLOQUEIO", false);
    Grid_Painel->setQuery(Qr_Painel);
    Grid_Painel->setColumns(colunas);
    Grid_Painel->setContextMenu(PopupMenuGrid);

    Chv_Painel->setRenderHint(QPainter::Antialiasing);

    Spb_DocumentosPainel->setIcon(Icone(QStringLiteral("detalhes")));
    Spb_ExportaPainel->setIcon(Icone(QStringLiteral("exportar")));
    connect(Spb_DocumentosPainel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::Spb_DocumentosPainelClick));
    connect(Grid_Painel, &platform::ResultGrid::rowDoubleClicked, this,
            platform::guarded(this, &TF_BloqueioProducao::Spb_DocumentosPainelClick));
    connect(Spb_ExportaPainel, &QToolButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducao::Spb_ExportaPainelClick));
    Qr_PainelAfterClose();
}

void TF_BloqueioProducao::AtualizaPainel()
{
    // The screen reads one search at a time; the panel reads when the running one has ended.
    if (PesquisaEmAndamento()) {
        m_painelPendente = true;
        return;
    }
    Qr_Painel->close();
    if (Empresa() == 0) {
        Dialogs::current().warning(QStringLiteral("Atenção! Informe o campo Empresa!"));
        if (edtEmpresa->isVisible()) edtEmpresa->setFocus();
        return;
    }
    VerificaPermissaoEmpresa(Empresa());
    // The ages count from the server's clock, read once: the edges and the time shown are the same.
    PreparaConsultaPainel(*Qr_Painel, {Empresa(), DataHoraServidor()});
    IniciaPesquisa(Qr_Painel, Qr_Painel->prepareOpen());
}

void TF_BloqueioProducao::Qr_PainelAfterOpen()
{
    double bloqueios = 0, etiquetas = 0, peso = 0;
    for (int linha = 0; linha < Qr_Painel->recordCount(); ++linha) {
        bloqueios += numero(Qr_Painel->value(linha, Qr_Painel->fieldIndex(QStringLiteral("QTDE_BLOQUEIOS"))));
        etiquetas += numero(Qr_Painel->value(linha, Qr_Painel->fieldIndex(QStringLiteral("QTDE_ETIQUETAS"))));
        peso += numero(Qr_Painel->value(linha, Qr_Painel->fieldIndex(QStringLiteral("PESO_ETIQUETAS"))));
    }
    Lbl_ResumoPainel->setText(
        Qr_Painel->isEmpty()
            ? QStringLiteral("Nenhum bloqueio em aberto da empresa %1").arg(edtEmpresa->text().trimmed())
            : QStringLiteral("Bloqueios em aberto: %1   Etiquetas: %2   Peso: %3 kg")
                  .arg(platform::formatNumber(bloqueios, kQtde), platform::formatNumber(etiquetas, kQtde),
                       platform::formatNumber(peso, kPeso)));
    Lbl_PosicaoPainel->setText(
        QStringLiteral("Posição em %1 (relógio do servidor)")
            .arg(platform::formatDate(Qr_Painel->paramByName(QStringLiteral("AGORA")).value().toDateTime(),
                                      true)));
    Spb_DocumentosPainel->setEnabled(!Qr_Painel->isEmpty());
    MontaGrafico(Chv_Painel, *Qr_Painel);
}

void TF_BloqueioProducao::Qr_PainelAfterClose()
{
    Lbl_ResumoPainel->setText(QStringLiteral("Bloqueios em aberto da empresa"));
    Lbl_PosicaoPainel->clear();
    Spb_DocumentosPainel->setEnabled(false);
    MontaGrafico(Chv_Painel, *Qr_Painel);
}

void TF_BloqueioProducao::Spb_DocumentosPainelClick()
{
    if (!Qr_Painel->active() || Qr_Painel->isEmpty() || Qr_Painel->recNo() < 0) return;
    const auto tipo = TipoBloqueio(Qr_Painel->asInteger(QStringLiteral("TIPO_BLOQUEIO")));
    const bool devolucoes =
        PgC_ControleQualidade->isTabVisible(PgC_ControleQualidade->indexOf(TbS_Devolucoes));
    if (tipo == TipoBloqueio::Devolucao && devolucoes) {
        // Return holds are listed on their own tab, which filters by order and report, not by sector or
        // motive: every return of the company, whatever its situation (a return released in part is
        // "Analisado" and may still hold labels).
        for (QCheckBox* c : {CkB_Periodo, CkB_DocumentoDevolucao})
            if (c->isChecked()) c->click();
        Edt_Pedido->clear();
        Edt_PedidoExit();
        Edt_BO->clear();
        Edt_BOExit();
        RdG_SituacaoDevolucao->setItemIndex(2);
        PgC_ControleQualidade->setCurrentWidget(TbS_Devolucoes);
        return;
    }
    // Only the group's sector and motive narrow the documents: the tab's date and document filters off.
    for (QCheckBox* c : {CkB_DataBloqueio, CkB_Documentos})
        if (c->isChecked()) c->click();
    auto codigo = [this](const char* campo) {
        return Qr_Painel->isNull(QString::fromLatin1(campo)) ? 0.0
                                                             : Qr_Painel->asFloat(QString::fromLatin1(campo));
    };
    edtSetorResponsavel->setValue(codigo("CODIGO_SETOR"));
    edtSetorResponsavelExit();
    edtMotivoBloqueio->setValue(codigo("CODIGO_MOTIVO_BLOQUEIO"));
    edtMotivoBloqueioExit();
    // The change of tab searches it.
    PgC_ControleQualidade->setCurrentWidget(TbS_DocumentosBloqueados);
}

void TF_BloqueioProducao::Spb_ExportaPainelClick()
{
    ExportaSemSelecao(Grid_Painel);
}
