#include <forms/common/U_ImpressaoEtiquetasMensagem.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Shows the alert modally, runs `act` once it is up, and returns resultado.
int answer(TF_ImpressaoEtiquetasMensagem& d, const std::function<void()>& act)
{
    QTimer::singleShot(0, &d, act);
    QTimer::singleShot(3000, &d, [&] { d.done(99); });
    d.exec();
    return d.resultado;
}
} // namespace

TEST(OperatorAlert, AnswersAndEsc)
{
    TF_ImpressaoEtiquetasMensagem d;
    d.PlayerErro = QStringLiteral("/nonexistent/Erro.wav");
    EXPECT_EQ(answer(d, [&] { d.SpeedButton2->click(); }), 6);
    EXPECT_EQ(answer(d, [&] { d.SpeedButton3->click(); }), 7);
    EXPECT_EQ(answer(d, [&] { d.SpeedButton1->click(); }), 1);
    // The OK-only form: Esc still answers "Não", through the hidden menu item.
    d.SpeedButton2->hide();
    d.SpeedButton3->hide();
    EXPECT_EQ(answer(d, [&] { QTest::keyClick(&d, Qt::Key_Escape); }), 7);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
}

TEST(OperatorAlert, ErrorSoundOnEveryShowOrTheBeep)
{
    TF_ImpressaoEtiquetasMensagem d;
    EXPECT_EQ(d.PlayerErro, QStringLiteral("C:\\Work\\Erro.wav")); // the documented default
    d.PlayerErro = QStringLiteral("/nonexistent/Erro.wav");
    d.ultimoSom = platform::AlertSound::Outcome::Played;
    answer(d, [&] { d.SpeedButton1->click(); });
    EXPECT_EQ(d.ultimoSom, platform::AlertSound::Outcome::Beeped);

    // A real wave file is played (or, with no audio device at all, the beep stands in).
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("Erro.wav"));
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray samples(8000, '\x80');
        QByteArray h;
        auto u32 = [&](quint32 v) { h.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](quint16 v) { h.append(reinterpret_cast<const char*>(&v), 2); };
        h.append("RIFF");
        u32(36 + samples.size());
        h.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        h.append("data");
        u32(samples.size());
        f.write(h + samples);
    }
    d.PlayerErro = wav;
    int shows = 0;
    for (int i = 0; i < 2; ++i) {
        d.ultimoSom = platform::AlertSound::Outcome::Beeped;
        answer(d, [&] {
            ++shows;
            d.SpeedButton1->click();
        });
    }
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(d.ultimoSom, platform::AlertSound::Outcome::Played);
    // The test program ends next: not while the sound is still loading.
    for (int i = 0; i < 500 && platform::AlertSound::loading(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(platform::AlertSound::loading());
}
