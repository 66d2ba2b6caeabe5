// qc-plant: creates a plant database (SQLite folder or PostgreSQL database) filled with demo data.
//
//   qc-plant create (--sqlite DIR | --postgres CONNINFO) [--labels N] [--seed S] [--settings FILE]
//                   [--aged [--aged-share PERCENT] [--aged-rounds N]]
//
// Every plant gets a new random password of the role KELDA_USER, written to the installation settings
// file (role_password) and never shown.
#include <plantdb/generator/DemoPlant.h>

#include <plantdb/lib/Papel.h>
#include <plantdb/lib/Plant.h>
#include <platform/core/Exception.h>
#include <platform/db/InstallationSettings.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Prefixes the program name, writes to stderr and returns exit status 1, so each check in main can
// end with return fail(...).
int fail(const QString& message)
{
    QTextStream(stderr) << "qc-plant: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qc-plant"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a plant database filled with deterministic demo data."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("create"), QStringLiteral("Create a new plant."));
    const QCommandLineOption sqliteOption(
        QStringLiteral("sqlite"), QStringLiteral("Folder of a new SQLite plant."), QStringLiteral("DIR"));
    const QCommandLineOption postgresOption(
        QStringLiteral("postgres"), QStringLiteral("Connection string of an empty PostgreSQL database."),
        QStringLiteral("CONNINFO"));
    const QCommandLineOption labelsOption(QStringLiteral("labels"),
                                          QStringLiteral("Number of labels (default 1000)."),
                                          QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Installation settings file that receives the plant's role password (default: the "
                       "operator's settings file, %1).")
            .arg(platform::InstallationSettings::operatorFile()),
        QStringLiteral("FILE"));
    const QCommandLineOption agedOption(
        QStringLiteral("aged"),
        QStringLiteral("An aged plant: a share of the labels blocked and released many times over the three "
                       "years before the demo's two months."));
    const QCommandLineOption agedShareOption(
        QStringLiteral("aged-share"),
        QStringLiteral("Percent of the labels an aged plant ages (default 6; implies --aged)."),
        QStringLiteral("PERCENT"), QStringLiteral("6"));
    const QCommandLineOption agedRoundsOption(
        QStringLiteral("aged-rounds"),
        QStringLiteral("Blocks and releases of an aged label, on average (default 12; implies --aged)."),
        QStringLiteral("N"), QStringLiteral("12"));
    parser.addOptions({sqliteOption, postgresOption, labelsOption, seedOption, settingsOption, agedOption,
                       agedShareOption, agedRoundsOption});
    // process() handles --help itself and ends the program on options it cannot parse, so the
    // checks below see only well-formed options.
    parser.process(app);

    // The positional arguments must be exactly the single word create: no arguments, or create
    // followed by anything, is refused.
    if (parser.positionalArguments() != QStringList{QStringLiteral("create")})
        return fail(QStringLiteral("expected the command 'create' (see --help)."));
    // Equal when both options are given or neither is; either way the target is ambiguous.
    if (parser.isSet(sqliteOption) == parser.isSet(postgresOption))
        return fail(QStringLiteral("give exactly one of --sqlite DIR and --postgres CONNINFO."));

    plantdb::DemoOptions options;
    bool ok = false;
    // Text that is not a whole number clears ok; 0 and negative numbers pass parsing but fail the
    // check below.
    options.labels = parser.value(labelsOption).toLongLong(&ok);
    if (!ok || options.labels < 1) return fail(QStringLiteral("--labels takes a positive whole number."));
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) return fail(QStringLiteral("--seed takes a non-negative whole number."));
    // Giving only --aged-share or --aged-rounds is enough to make the plant aged.
    options.aged =
        parser.isSet(agedOption) || parser.isSet(agedShareOption) || parser.isSet(agedRoundsOption);
    // The share and rounds are checked even when the plant is not aged; their defaults always
    // pass. The negated form also refuses NaN, since every comparison with NaN is false. Example:
    // --aged-share 6 gives agedShare 0.06.
    const double share = parser.value(agedShareOption).toDouble(&ok);
    if (!ok || !(share > 0 && share <= 100))
        return fail(QStringLiteral("--aged-share takes a percent above 0, at most 100."));
    options.agedShare = share / 100.0;
    options.agedRounds = parser.value(agedRoundsOption).toInt(&ok);
    if (!ok || options.agedRounds < 1 || options.agedRounds > 1000)
        return fail(QStringLiteral("--aged-rounds takes a whole number from 1 to 1000."));

    // Resolved against the current directory now, so the path printed at the end is the same file
    // the password went to.
    const QString settingsFile =
        QFileInfo(parser.isSet(settingsOption) ? parser.value(settingsOption)
                                               : platform::InstallationSettings::operatorFile())
            .absoluteFilePath();
    // Drawn before any database work, so the same value goes into the plant's digest and into the
    // settings file.
    const QString rolePassword = plantdb::novaSenhaPapel();

    QElapsedTimer timer;
    timer.start();
    QString where;
    try {
        // The session stays owned here and closes at the end of the try block, before the summary
        // is printed.
        std::unique_ptr<platform::Session> session;
        if (parser.isSet(sqliteOption)) {
            const QString folder = QDir(parser.value(sqliteOption)).absolutePath();
            // Throws if the folder already holds plant.db; otherwise returns the session that
            // created the schema.
            session = plantdb::createSqlitePlant(folder, rolePassword);
            where = QStringLiteral("SQLite ") + folder;
        } else {
            // Throws if the database already has a kelda schema.
            session = plantdb::createPostgresPlant(parser.value(postgresOption), rolePassword);
            where = session->description();
        }
        // Stored before the demo data, which may take long: a plant that exists has its password saved.
        platform::InstallationSettings::storeSecret(settingsFile, QStringLiteral("role_password"),
                                                    rolePassword);
        // If this throws, the plant's schema and the stored password remain, and only the error
        // message is printed.
        plantdb::generateDemoPlant(*session, options);
    } catch (const platform::Exception& e) {
        // Only platform::Exception is caught; its message goes to stderr and the exit status is 1.
        return fail(e.message());
    }
    // Example: 3217 ms with the default options prints "plant created: SQLite /data/p (1000
    // labels, seed 1) in 3.2 s"; an aged plant adds ", aged: 6 %, 12 rounds" after the seed.
    QTextStream(stdout) << QStringLiteral("plant created: %1 (%2 labels, seed %3%4) in %5 s")
                               .arg(where)
                               .arg(options.labels)
                               .arg(options.seed)
                               .arg(options.aged ? QStringLiteral(", aged: %1 %, %2 rounds")
                                                       .arg(options.agedShare * 100.0)
                                                       .arg(options.agedRounds)
                                                 : QString())
                               .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                        << Qt::endl;
    // Names the file and the key only; the password itself is never printed.
    QTextStream(stdout) << QStringLiteral("role password written to %1 (role_password)").arg(settingsFile)
                        << Qt::endl;
    // Only a warning: the plant exists and the exit status stays 0.
    if (qEnvironmentVariableIsSet("QC_ROLE_PASSWORD"))
        QTextStream(stderr)
            << "qc-plant: QC_ROLE_PASSWORD is set in this environment and takes precedence over "
               "the settings file: unset it to use the new plant."
            << Qt::endl;
    return 0;
}
