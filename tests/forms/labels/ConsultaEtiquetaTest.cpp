// The label inquiry driven as the operator drives it: opened from the quality screen's labels grid, a
// scanned code cut by the plant's layout, the facts, the history and its status, the address and the
// traceability dialogs, and the shop floor's alerts.
#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <forms/common/U_ImpressaoEtiquetasMensagem.h>
#include <forms/labels/U_ConsultaEtiqueta.h>
#include <forms/labels/U_ConsultaEtiquetaEnderecamento.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Builds a local date-time at whole minutes with zero seconds, matching the times the history grid
// shows.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Builds on the quality screen fixture, which supplies the mostraTela screen and its t, plus the
// fx, plant and dialogs helpers the tests use.
class ConsultaEtiquetaTelaTest : public TelaQualidadeTest
{
protected:
    // Answers every window of kind W that shows while `acao` runs: `passo` runs in it, then it is closed.
    // Returns what each such window showed (its main message for the alert, its title otherwise).
    template <class W>
    QStringList respondendo(const std::function<void()>& acao, const std::function<void(W&)>& passo = {})
    {
        QStringList vistas;
        // Polls every 5 ms for the active modal widget. The windows open modally inside acao,
        // which does not return until they close, so only a timer can reach them.
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            // The visto property marks a window already handled, so each window is recorded and
            // answered once even while the timer keeps firing as it closes.
            if (!w || !w->isVisible() || w->property("visto").toBool()) return;
            w->setProperty("visto", true);
            if constexpr (std::is_same_v<W, TF_ImpressaoEtiquetasMensagem>)
                vistas << w->Panel1Caption->text();
            else
                vistas << w->windowTitle();
            if (passo) passo(*w);
            // passo may have closed or deleted the window itself, so the QPointer is checked
            // before the window is rejected.
            QPointer<W> vivo(w);
            if (vivo && vivo->isVisible()) vivo->reject();
        });
        vigia.start();
        acao();
        vigia.stop();
        return vistas;
    }

    // A label of number `numero` produced under order 31 on line 7, then blocked and unblocked.
    qint64 etiquetaComHistorico(const QString& numero)
    {
        const qint64 lote = fx->etiqueta({.numero = numero, .ordemProducao = 31, .peso = 20.5});
        // Net weight 20.5 with a tare of 0.5 makes the inquiry show a gross weight of 21,000 and a
        // net weight of 20,500.
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = ?, TARA_TOTAL = 0.5 "
                                  "WHERE ID_LOTE_ENTRADA = ?"),
                   {dia(2024, 3, 10, 8), lote});
        const qint64 setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        const qint64 motivoB = fx->motivo(1, QStringLiteral("TEMPERATURA"));
        // The block and the later unblock follow the label's own time, so the history reads
        // production, then blocked, then unblocked.
        const qint64 registro = fx->bloqueia({lote}, {.data = dia(2024, 3, 11, 9),
                                                      .documento = QStringLiteral("RNC-1"),
                                                      .setor = setor,
                                                      .motivo = motivoB});
        fx->desbloqueia(lote, registro, dia(2024, 3, 12, 10));
        return lote;
    }

    // The inquiry opened from the labels grid by a double click on the label's row.
    QStringList abreDoGrid(const QString& numero, const std::function<void(TF_ConsultaEtiqueta&)>& passo)
    {
        // Lists company 1, warehouse 10 and situation index 2, then waits for the search to finish
        // before the grid is read.
        TF_BloqueioProducao& s = mostraTela();
        s.edtEmpresa->setValue(1);
        s.edtAlmoxarifado->setValue(10);
        s.RdG_Situacao->setItemIndex(2);
        s.B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(&s));
        QAbstractItemView* v = s.cxGridLoteEntrada->view();
        int linha = -1;
        // Finds the first row with any cell showing the number, then double-clicks column 2 of
        // that row by emitting doubleClicked directly.
        for (int r = 0; r < v->model()->rowCount() && linha < 0; ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (v->model()->index(r, c).data().toString() == numero) linha = r;
        EXPECT_GE(linha, 0) << numero.toStdString();
        if (linha < 0) return {};
        const QModelIndex celula = v->model()->index(linha, 2);
        v->scrollTo(celula);
        return respondendo<TF_ConsultaEtiqueta>(
            [&] {
                v->setCurrentIndex(celula);
                Q_EMIT v->doubleClicked(celula);
            },
            [&](TF_ConsultaEtiqueta& c) { passo(c); });
    }
};

} // namespace

// Label 240310001 has three events. The inquiry lists them newest first, and the status shows the
// newest one, Desbloqueada, on green.
TEST_P(ConsultaEtiquetaTelaTest, ADoubleClickedLabelShowsItsFactsAndItsHistoryNewestFirst)
{
    fx->produto(500, QStringLiteral("CONTRAFILE"));
    etiquetaComHistorico(QStringLiteral("240310001"));
    QStringList historia;
    QString status, dataHistoria;
    QColor cor;
    bool detalhes = false;
    const QStringList vistas = abreDoGrid(QStringLiteral("240310001"), [&](TF_ConsultaEtiqueta& c) {
        EXPECT_EQ(c.edtCodBar->text(), QStringLiteral("240310001"));
        EXPECT_TRUE(c.edtCodBar->isReadOnly());
        EXPECT_FALSE(c.btnLocalizar->isVisible());
        EXPECT_EQ(c.txtDescricao->text(), QStringLiteral("500 - CONTRAFILE"));
        EXPECT_EQ(c.txtPesoBruto->text(), QStringLiteral("21,000"));
        EXPECT_EQ(c.txtPesoLiquido->text(), QStringLiteral("20,500"));
        EXPECT_EQ(c.txtIdTabelaPcp->text(), QStringLiteral("31"));
        detalhes = c.B_DetalhesEtiqueta->isEnabled();
        for (const EventoEtiqueta& e : c.eventos)
            historia << QStringLiteral("%1 %2").arg(e.sequencia).arg(e.operacao);
        status = c.txtStatus->text();
        cor = c.pnlStatus->palette().color(QPalette::Window);
        // Column 1 of the first history row holds the newest event's time.
        dataHistoria = c.ctrlgrdOperacao->textos(0).value(1);
        // Clicking an older event shows its status; the colour stays the newest event's.
        c.ctrlgrdOperacao->selecionaLinha(1);
        EXPECT_EQ(c.txtStatus->text(), QStringLiteral("Bloqueada"));
        EXPECT_EQ(c.pnlStatus->palette().color(QPalette::Window), QColor(0, 128, 0));
        // Esc closes the inquiry, so respondendo records its title once and the lambda's copies
        // are read afterwards.
        QTest::keyClick(&c, Qt::Key_Escape);
    });
    EXPECT_EQ(vistas, QStringList{QStringLiteral("Consulta Etiqueta")});
    EXPECT_TRUE(detalhes);
    EXPECT_EQ(historia, (QStringList{QStringLiteral("3 Produção Desbloqueada"),
                                     QStringLiteral("2 Produção Bloqueada"), QStringLiteral("1 Produção")}));
    EXPECT_EQ(status, QStringLiteral("Desbloqueada"));
    EXPECT_EQ(cor, QColor(0, 128, 0));
    EXPECT_EQ(dataHistoria, QStringLiteral("12/03/2024 10:00:00"));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ConsultaEtiquetaTelaTest, AScannedCodeIsCutByTheLayoutOfItsLength)
{
    // The layout for 13-character codes takes 9 digits from position 4 as NUMERO_CAIXA. So '
    // 1234567890123 ', once trimmed, yields 456789012. With the factory code printed, the box
    // number no longer fits, and the code stays in the field as typed.
    etiquetaComHistorico(QStringLiteral("456789012"));
    fx->etiqueta({.numero = QStringLiteral("777")});
    plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, "
                              "CAMPO_CHAVE, DESCRICAO) VALUES (1, 13, 'EAN 13')"));
    plant->sql(
        QStringLiteral("INSERT INTO KELDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, "
                       "ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES "
                       "(1, 1, 'NUMERO_CAIXA', 4, 9), (2, 1, 'CODIGO_FABRICA', 1, 3)"));
    mostraTela();
    TF_ConsultaEtiqueta c(t.get());
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    c.edtCodBar->setEnabled(true);
    auto le = [&](const QString& codigo) {
        return respondendo<TF_ImpressaoEtiquetasMensagem>([&] {
            c.edtCodBar->setText(codigo);
            c.edtCodBarExit();
        });
    };
    struct Caso
    {
        const char* nome;
        const char* codigo;
        bool imprimeFabrica;
        QStringList alertas;
        const char* campo; // what the code field shows afterwards
        bool achou;
    };
    const Caso casos[] = {
        {"13 characters, characters 4 to 12", " 1234567890123 ", false, {}, "456789012", true},
        {"with the factory code the piece runs past the end",
         "1234567890123",
         true,
         {QStringLiteral("Código de barra inválido !")},
         "1234567890123",
         false},
        {"a length with no layout", "12345", false, {QStringLiteral("Caixa não localizada !")}, "", false},
    };
    for (const Caso& k : casos) {
        // The company setting is cleared before each case, so only the case that asks for it
        // prints the factory code.
        plant->sql(QStringLiteral("DELETE FROM KELDA_PCP.PARAMETRO_NUMERO_ETIQUETA"));
        if (k.imprimeFabrica)
            plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, "
                                      "IMPRIME_EMPRESA) VALUES (1, 1)"));
        // The query is closed first, so a label found by an earlier case cannot answer this one.
        c.Q_LoteEntrada->close();
        EXPECT_EQ(le(QString::fromLatin1(k.codigo)), k.alertas) << k.nome;
        EXPECT_EQ(c.edtCodBar->text(), QString::fromLatin1(k.campo)) << k.nome;
        EXPECT_EQ(c.B_DetalhesEtiqueta->isEnabled(), k.achou) << k.nome;
        EXPECT_EQ(c.eventos.isEmpty(), !k.achou) << k.nome << ": no history of another label stays";
    }
    // F9 looks up what the field shows, without the layout and without a message.
    c.edtCodBar->setText(QStringLiteral("777"));
    EXPECT_TRUE(respondendo<TF_ImpressaoEtiquetasMensagem>([&] {
                    QTest::keyClick(c.edtCodBar, Qt::Key_F9);
                }).isEmpty());
    // 777 is found exactly as typed, with a single row.
    EXPECT_EQ(c.Q_LoteEntrada->recordCount(), 1);
    c.edtCodBar->setText(QStringLiteral("778"));
    EXPECT_TRUE(respondendo<TF_ImpressaoEtiquetasMensagem>([&] {
                    QTest::keyClick(c.edtCodBar, Qt::Key_F9);
                }).isEmpty());
    // 778 matches no label. The facts are cleared, and no alert is shown.
    EXPECT_TRUE(c.txtDescricao->text().isEmpty());
}

// Both labels stand at address 40, but only 801 has an addressing row. Clicking the address opens
// that history for 801 and shows the alert for 802.
TEST_P(ConsultaEtiquetaTelaTest, TheAddressOpensItsHistoryOrTheAlert)
{
    fx->endereco(40, QStringLiteral("RUA 4 - NIVEL 2"), QVariant());
    const qint64 enderecada = fx->etiqueta({.numero = QStringLiteral("801"), .endereco = 40});
    fx->etiqueta({.numero = QStringLiteral("802"), .endereco = 40});
    plant->sql(
        QStringLiteral("INSERT INTO KELDA_PCP.ENDERECAMENTO_CAIXA (ID_ENDERECAMENTO_CAIXA, ID_LOTE_ENTRADA, "
                       "ID_ENDERECO_ALMOXARIFADO, DATA, USUARIO) VALUES (1, ?, 40, ?, 'ESTOQUE')"),
        {enderecada, dia(2024, 3, 10, 9)});
    mostraTela();
    struct Caso
    {
        const char* numero;
        QStringList alertas;
        int linhas; // rows the addressing dialog showed (-1: it did not show)
    };
    for (const Caso& k : {Caso{"801", {}, 1},
                          Caso{"802", {QStringLiteral("Etiqueta sem Histórico de Endereçamento!")}, -1}}) {
        TF_ConsultaEtiqueta c(t.get());
        c.show();
        c.edtCodBar->setText(QString::fromLatin1(k.numero));
        c.btnLocalizarClick();
        ASSERT_EQ(c.lblEndereco->text(), QStringLiteral("RUA 4 - NIVEL 2")) << k.numero;
        int linhas = -1;
        QStringList alertas;
        // The calls are nested. The outer one answers the addressing dialog and counts its rows,
        // and the inner one answers any alert the click raises.
        const QStringList dialogo = respondendo<TF_ConsultaEtiquetaEnderecamento>(
            [&] { alertas = respondendo<TF_ImpressaoEtiquetasMensagem>([&] { c.lblEnderecoClick(); }); },
            [&](TF_ConsultaEtiquetaEnderecamento& e) { linhas = e.Q_Enderecamento->recordCount(); });
        EXPECT_EQ(alertas, k.alertas) << k.numero;
        EXPECT_EQ(linhas, k.linhas) << k.numero;
    }
}

TEST_P(ConsultaEtiquetaTelaTest, InquiryScreenshot)
{
    // Runs on SQLite only.
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "one picture is enough";
    fx->produto(500, QStringLiteral("CONTRAFILE RESFRIADO"));
    fx->endereco(40, QStringLiteral("CAMARA 2 - RUA 4 - NIVEL 2"), QVariant());
    const qint64 lote = etiquetaComHistorico(QStringLiteral("240310001"));
    plant->sql(
        QStringLiteral(
            "UPDATE KELDA_PCP.LOTE_ENTRADA SET ID_ENDERECO_ALMOXARIFADO = 40 WHERE ID_LOTE_ENTRADA = ?"),
        {lote});
    mostraTela();
    TF_ConsultaEtiqueta c(t.get());
    c.resize(1280, 760);
    c.show();
    c.edtCodBar->setText(QStringLiteral("240310001"));
    c.btnLocalizarClick();
    QCoreApplication::processEvents();
    // The image goes to QC_TEST_SCREENSHOTS when that is set, otherwise to a temporary folder
    // removed at the end of the test, so the grab and save always run.
    const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
    QTemporaryDir temporaria;
    EXPECT_TRUE(
        c.grab().save((pasta.isEmpty() ? temporaria.path() : pasta) + QStringLiteral("/label-inquiry.png")));
}

// Runs every TEST_P of this fixture once per database backend.
INSTANTIATE_ON_BOTH_BACKENDS(ConsultaEtiquetaTelaTest);
