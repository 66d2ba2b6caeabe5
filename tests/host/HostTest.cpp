// The built host loads the built module from disk, as an operator starts it.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), args);
    EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Host, OpensTheScreenOnADemoPlantAndSavesItsPicture)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    const Outcome created =
        run(QStringLiteral("qc-plant"), {QStringLiteral("create"), QStringLiteral("--sqlite"), plant,
                                         QStringLiteral("--labels"), QStringLiteral("300")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
}

TEST(Host, AnErrorInsideTheModuleShowsTheErrorDialogAndTheHostGoesOn)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    ASSERT_EQ(run(QStringLiteral("qc-plant"), {QStringLiteral("create"), QStringLiteral("--sqlite"), plant,
                                               QStringLiteral("--labels"), QStringLiteral("50")})
                  .exitCode,
              0);
    const QString shot = dir.filePath(QStringLiteral("erro.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot,
                              QStringLiteral("--falha-teste"), QStringLiteral("Falha provocada")});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    // First the error dialog over the screen, then the screen itself.
    EXPECT_TRUE(host.out.contains(shot + QStringLiteral(" (Mensagem)"))) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

TEST(Host, MissingPlantIsAClearFailureThatCreatesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-plant"));
    const Outcome host = run(QStringLiteral("qc-host"), {QStringLiteral("--sqlite"), missing});
    EXPECT_NE(host.exitCode, 0);
    EXPECT_TRUE(host.err.contains(missing)) << host.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    const Outcome refused =
        run(QStringLiteral("qc-host"), {QStringLiteral("--postgres"),
                                        QStringLiteral("host=127.0.0.1 port=1 dbname=x password=segredo")});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("port=1"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("segredo")));
}
