/*
 * Lists, before a block, the selected labels that already left stock or changed hands, and asks
 * whether to block all of them, only the others, or none. Abre loads the facts into Q_Impacto and
 * writes the warning text. Pergunta shows the dialog, or asks the static Resposta hook instead,
 * and returns the chosen button. ConfirmaImpactoBloqueio ties the steps together and, for
 * BloquearDemais, removes the listed labels from the caller's key list. Abre must run first,
 * because Pergunta and Impactadas read the query that Abre opened.
 */
#include <forms/quality/U_BloqueioProducaoImpacto.h>

#include <data/AliasBanco.h>
#include <data/quality/ImpactoBloqueio.h>
#include <forms/quality/GradeQualidade.h>
#include <forms/quality/U_BloqueioProducaoRecall.h>
#include <platform/i18n/Formatting.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/EventGuard.h>
#include <platform/widgets/WaitCursor.h>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyle>

#include "ui_U_BloqueioProducaoImpacto.h"

// Resposta is static and shared by every instance, so once set it answers every dialog of this
// kind until it is cleared.
std::function<TF_BloqueioProducaoImpacto::Escolha(TF_BloqueioProducaoImpacto&)>
    TF_BloqueioProducaoImpacto::Resposta;

TF_BloqueioProducaoImpacto::TF_BloqueioProducaoImpacto(QWidget* owner)
    : QDialog(owner), Q_Impacto(new platform::Query(this, AliasBanco))
{
    Ui::BloqueioProducaoImpacto ui;
    ui.setupUi(this);
    // The dialog is application modal, so no other window of the program takes input while the
    // operator decides.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    Grid_Impacto = ui.Grid_Impacto;
    lblAviso = ui.lblAviso;
    B_ListaRecall = ui.B_ListaRecall;
    B_BloquearTodas = ui.B_BloquearTodas;
    B_BloquearDemais = ui.B_BloquearDemais;
    B_Cancelar = ui.B_Cancelar;
    // The icon uses the style's message-box size, so it matches a standard warning box.
    const int lado = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui.imgAviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(lado, lado));

    using namespace GradeQualidade;
    // No footer totals: a label with two facts fills two rows; the warning above counts labels.
    Coluna peso = colunaPeso("PESO", "Peso");
    peso.footer = platform::ResultGrid::Summary::None;
    Grid_Impacto->setQuery(Q_Impacto);
    auto larga = [](Coluna c, int largura) {
        c.width = largura;
        return c;
    };
    Grid_Impacto->setColumns(
        {coluna("NUMERO_CAIXA", "Etiqueta"), larga(coluna("CODIGO_PRODUTO", "Produto"), 60),
         coluna("DESCRICAO_PRODUTO", "Descrição Produto"), peso, coluna("OCORRENCIA", "Ocorrência"),
         coluna("DATA_OCORRENCIA", "Data"), larga(coluna("CODIGO_CLIENTE", "Cliente"), 60),
         coluna("RAZAO_SOCIAL", "Razão Social"), larga(coluna("SEQUENCIAL_PEDIDO", "Pedido"), 60),
         coluna("NOTA_FISCAL", "Nota Fiscal"), larga(coluna("DOCUMENTO", "Documento"), 110),
         colunaOculta("ID_LOTE_ENTRADA", false), colunaOculta("TIPO_OCORRENCIA", false)});

    // The choice is stored before the dialog closes; Esc or closing the window rejects without
    // calling this, which leaves the Cancelar value that Pergunta set beforehand.
    auto escolhe = [this](Escolha e) {
        m_escolha = e;
        if (e == Escolha::Cancelar)
            reject();
        else
            accept();
    };
    connect(B_BloquearTodas, &QPushButton::clicked, this, [escolhe] { escolhe(Escolha::BloquearTodas); });
    connect(B_BloquearDemais, &QPushButton::clicked, this, [escolhe] { escolhe(Escolha::BloquearDemais); });
    connect(B_Cancelar, &QPushButton::clicked, this, [escolhe] { escolhe(Escolha::Cancelar); });
    connect(B_ListaRecall, &QPushButton::clicked, this,
            platform::guarded(this, &TF_BloqueioProducaoImpacto::B_ListaRecallClick));
}

bool TF_BloqueioProducaoImpacto::Abre(const QList<qint64>& etiquetas)
{
    // The labels are kept for the recall list, which receives the whole selection and not only the
    // listed labels.
    m_etiquetas = etiquetas;
    AbreImpactoBloqueio(*Q_Impacto, etiquetas);
    const qsizetype impactadas = Impactadas().size();
    // With no listed label the dialog stays unfilled, and the caller goes on to the block.
    if (impactadas == 0) return false;
    // The weight of the listed labels, each once.
    double peso = 0;
    // For example, one label with two rows of 12.5 kg adds 12.5 kg to the total, not 25.
    QSet<qint64> contadas;
    const int cId = Q_Impacto->fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    const int cPeso = Q_Impacto->fieldIndex(QStringLiteral("PESO"));
    for (int r = 0; r < Q_Impacto->recordCount(); ++r)
        if (!contadas.contains(Q_Impacto->value(r, cId).toLongLong())) {
            contadas.insert(Q_Impacto->value(r, cId).toLongLong());
            peso += Q_Impacto->value(r, cPeso).toDouble();
        }
    // The recall list names customers: it is offered when some listed label went to one.
    bool cliente = false;
    const int cCliente = Q_Impacto->fieldIndex(QStringLiteral("CODIGO_CLIENTE"));
    // The loop stops at the first row that has a customer.
    for (int r = 0; r < Q_Impacto->recordCount() && !cliente; ++r)
        cliente = !Q_Impacto->value(r, cCliente).isNull();
    B_ListaRecall->setEnabled(cliente);
    // The count after "das" is taken from a set, so a label passed twice counts once.
    const QSet<qint64> selecionadas(etiquetas.cbegin(), etiquetas.cend());
    const QString n = platform::formatNumber(double(impactadas), QStringLiteral("###,###,##0"));
    const QString de = platform::formatNumber(double(selecionadas.size()), QStringLiteral("###,###,##0"));
    const QString kg = platform::formatNumber(peso, QStringLiteral("###,###,##0.000"));
    lblAviso->setText(
        (impactadas == 1 ? QStringLiteral("ATENÇÃO! %1 das %2 etiquetas selecionadas já saiu do estoque ou "
                                          "mudou de mãos (%3 kg).")
                         : QStringLiteral("ATENÇÃO! %1 das %2 etiquetas selecionadas já saíram do estoque ou "
                                          "mudaram de mãos (%3 kg)."))
            .arg(n, de, kg) +
        QStringLiteral("\nO bloqueio não as traz de volta: avise os clientes pela Lista de Recall. "
                       "Bloquear todas, somente as demais ou cancelar?"));
    return true;
}

TF_BloqueioProducaoImpacto::Escolha TF_BloqueioProducaoImpacto::Pergunta()
{
    // Resetting here keeps an earlier answer from leaking into a later call.
    m_escolha = Escolha::Cancelar;
    if (Resposta) return Resposta(*this);
    exec();
    return m_escolha;
}

QList<qint64> TF_BloqueioProducaoImpacto::Impactadas() const
{
    return EtiquetasImpactadas(*Q_Impacto);
}

void TF_BloqueioProducaoImpacto::B_ListaRecallClick()
{
    AbreListaRecall(this, m_etiquetas);
}

bool ConfirmaImpactoBloqueio(QWidget* pai, QList<qint64>& chaves)
{
    TF_BloqueioProducaoImpacto dialogo(pai);
    {
        // The wait cursor lasts only while the facts load; its scope ends before Pergunta, so the
        // operator chooses with a normal cursor.
        const platform::WaitCursor ampulheta;
        // When nothing is listed, the answer is true and chaves is left untouched.
        if (!dialogo.Abre(chaves)) return true;
    }
    switch (dialogo.Pergunta()) {
    case TF_BloqueioProducaoImpacto::Escolha::Cancelar:
        return false;
    case TF_BloqueioProducaoImpacto::Escolha::BloquearTodas:
        return true;
    case TF_BloqueioProducaoImpacto::Escolha::BloquearDemais:
        break;
    }
    const QList<qint64> impactadas = dialogo.Impactadas();
    const QSet<qint64> fora(impactadas.cbegin(), impactadas.cend());
    // A label that fills several rows of the grid was handed over once per row: every copy goes.
    chaves.removeIf([&](qint64 id) { return fora.contains(id); });
    // For example, 3 selected labels with 1 listed leave 2, and the block goes on; when every
    // label is listed, the list is empty and the answer is false.
    if (!chaves.isEmpty()) return true;
    platform::Dialogs::current().warning(
        QStringLiteral("ATENÇÃO! Todas as etiquetas selecionadas já saíram do estoque ou mudaram de mãos: "
                       "não resta nenhuma etiqueta para bloquear."));
    return false;
}
