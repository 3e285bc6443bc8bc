// The application object: command line, resource module, the block and the link, then the wizard.
#include "cnorvelcontrollerapp.h"

#include "backup_history.h"
#include "cnorvelcontrollerdlg.h"
#include "config_block.h"
#include "cstep1.h"
#include "import_mode.h"
#include "link_worker.h"
#include "message_ids.h"
#include "message_prompter.h"
#include "port_choice.h"
#include "presets.h"
#include "professional_mode.h"
#include "resource_module.h"
#include "run_mode_dialog.h"
#include "sim_server.h"
#include "station_mode.h"
#include "wizird.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

QString CNorvelControllerApp::systemLanguage(const QByteArray& lcAll, const QByteArray& lcMessages,
                                             const QByteArray& lang)
{
    // The first of them that is set (and not empty) says the language of messages.
    const QByteArray& chosen = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    return chosen.startsWith("zh") ? QStringLiteral("chinese") : QStringLiteral("english");
}

bool CNorvelControllerApp::installQtTranslation(QTranslator* translator, const QString& language)
{
    return language == QLatin1String("chinese") &&
           translator->load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(translator);
}

QString CNorvelControllerApp::backupDirectory(const QString& requested, QString* error)
{
    return BackupHistory::directory(requested, QCoreApplication::applicationDirPath(), error);
}

namespace {

// The program's options, declared once for the answer without a window and for the run.
struct CommandLine
{
    CommandLine()
    {
        parser.setApplicationDescription(
            QStringLiteral("Configures a Norvel motor controller connected by a serial cable."));
        parser.addOptions({help, version, port, demo, language, backup, classic, import,
                           professional, open, choose});
        parser.addOptions({station, record, operatorName, units, yes});
        parser.addPositionalArgument(QStringLiteral("preset"),
                                     QStringLiteral("With --demo: the simulated controller."),
                                     QStringLiteral("[PRESET]"));
    }

    QCommandLineParser parser;
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options.")};
    const QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information.")};
    const QCommandLineOption port{
        QStringLiteral("port"),
        QStringLiteral("Use serial device DEV instead of searching (repeatable)."),
        QStringLiteral("DEV")};
    const QCommandLineOption demo{QStringLiteral("demo"),
                                  QStringLiteral("Run on a simulated controller (presets: %1).")
                                      .arg(presetNames().join(QStringLiteral(", ")))};
    const QCommandLineOption language{
        QStringLiteral("language"),
        QStringLiteral("Resource module to load: english or chinese (default: the system "
                       "language, chinese for zh*)."),
        QStringLiteral("NAME")};
    const QCommandLineOption backup{QStringLiteral("backup-dir"),
                                    QStringLiteral("Folder of the controller backup files."),
                                    QStringLiteral("DIR")};
    const QCommandLineOption classic{
        QStringLiteral("classic"),
        QStringLiteral("Open the classic tabbed dialog instead of the wizard.")};
    const QCommandLineOption import{
        QStringLiteral("import"),
        QStringLiteral("Import mode: show the changes configuration document FILE makes to the "
                       "controller, and write them."),
        QStringLiteral("FILE")};
    const QCommandLineOption professional{
        QStringLiteral("professional"),
        QStringLiteral("Professional view: every field of the controller in one table.")};
    const QCommandLineOption open{
        QStringLiteral("open"),
        QStringLiteral("With --professional: edit configuration document or image FILE offline."),
        QStringLiteral("FILE")};
    const QCommandLineOption choose{
        QStringLiteral("choose-mode"),
        QStringLiteral("Let the user pick guide, professional or import mode first.")};
    const QCommandLineOption station{
        QStringLiteral("station"),
        QStringLiteral("Production station: apply configuration document DOC to every controller "
                       "that answers on the ports, once each, and record every unit."),
        QStringLiteral("DOC")};
    const QCommandLineOption record{QStringLiteral("record"),
                                    QStringLiteral("With --station: the record, an SQLite file or "
                                                   "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB."),
                                    QStringLiteral("URL")};
    const QCommandLineOption operatorName{QStringLiteral("operator"),
                                          QStringLiteral("With --station: the operator's name."),
                                          QStringLiteral("NAME")};
    const QCommandLineOption units{QStringLiteral("units"),
                                   QStringLiteral("With --station: stop after N units."),
                                   QStringLiteral("N")};
    const QCommandLineOption yes{
        QStringLiteral("yes"),
        QStringLiteral("With --station: do not ask whether the motor is stopped.")};
};

void printVersion()
{
    std::fputs("norvel-controller " NORVEL_VERSION "\n", stdout);
}

// While the window system starts: its warnings wait, and its fatal error (no display) ends
// the program with one line instead of an abort.
QList<std::pair<QtMsgType, QString>>* g_heldMessages = nullptr;

void windowSystemStartHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs("norvel-controller: needs a graphical session, and no display could be "
                   "opened (norvelctl works without one)\n",
                   stderr);
        std::_Exit(1);
    }
    g_heldMessages->append({type, message});
}

} // namespace

int CNorvelControllerApp::answerWithoutWindow(int& argc, char** argv)
{
    CommandLine commandLine;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Anything else, errors included, is for the run, once Qt's own options are taken out.
    if (!commandLine.parser.parse(arguments))
        return -1;
    if (commandLine.parser.isSet(commandLine.version)) {
        printVersion();
        return 0;
    }
    if (!commandLine.parser.isSet(commandLine.help))
        return -1;
    const QCoreApplication app(argc, argv); // the help text names the program as it was called
    std::fputs(qPrintable(commandLine.parser.helpText()), stdout);
    return 0;
}

std::unique_ptr<QApplication> CNorvelControllerApp::openWindowSystem(int& argc, char** argv)
{
    QList<std::pair<QtMsgType, QString>> held;
    g_heldMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(windowSystemStartHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    g_heldMessages = nullptr;
    for (const auto& [type, message] : held)
        qt_message_output(type, QMessageLogContext(), message);
    return app;
}

int CNorvelControllerApp::run(QApplication&)
{
    QTextStream err(stderr);
    CommandLine commandLine;
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption& portOption = commandLine.port;
    const QCommandLineOption& demoOption = commandLine.demo;
    const QCommandLineOption& languageOption = commandLine.language;
    const QCommandLineOption& backupOption = commandLine.backup;
    const QCommandLineOption& classicOption = commandLine.classic;
    const QCommandLineOption& importOption = commandLine.import;
    const QCommandLineOption& professionalOption = commandLine.professional;
    const QCommandLineOption& openOption = commandLine.open;
    const QCommandLineOption& chooseOption = commandLine.choose;
    const QCommandLineOption& stationOption = commandLine.station;
    const QCommandLineOption& recordOption = commandLine.record;
    const QCommandLineOption& operatorOption = commandLine.operatorName;
    const QCommandLineOption& unitsOption = commandLine.units;
    const QCommandLineOption& yesOption = commandLine.yes;
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "norvel-controller: " << parser.errorText() << "\nTry 'norvel-controller --help'\n";
        return 2;
    }
    if (parser.isSet(commandLine.version)) {
        printVersion();
        return 0;
    }
    if (parser.isSet(commandLine.help))
        parser.showHelp(0);

    const QStringList positional = parser.positionalArguments();
    if (!parser.isSet(demoOption) && !positional.isEmpty()) {
        err << "norvel-controller: unexpected argument " << positional.first() << "\n";
        return 2;
    }
    if (positional.size() > 1) {
        err << "norvel-controller: --demo takes one preset\n";
        return 2;
    }
    const QString language =
        parser.isSet(languageOption)
            ? parser.value(languageOption)
            : systemLanguage(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
    if (language != QLatin1String("english") && language != QLatin1String("chinese")) {
        err << "norvel-controller: unknown language '" << language << "' (english or chinese)\n";
        return 2;
    }

    const int modes = int(parser.isSet(importOption)) + int(parser.isSet(professionalOption)) +
                      int(parser.isSet(classicOption)) + int(parser.isSet(chooseOption)) +
                      int(parser.isSet(stationOption));
    if (modes > 1) {
        err << "norvel-controller: --classic, --professional, --import, --station and "
               "--choose-mode exclude each other\n";
        return 2;
    }
    StationModeOptions station;
    station.units = parser.value(unitsOption).toInt();
    if (parser.isSet(unitsOption) && station.units <= 0) {
        err << "norvel-controller: --units takes a positive number\n";
        return 2;
    }
    for (const QCommandLineOption* option :
         {&recordOption, &operatorOption, &unitsOption, &yesOption})
        if (parser.isSet(*option) && !parser.isSet(stationOption)) {
            err << "norvel-controller: --" << option->names().first() << " goes with --station\n";
            return 2;
        }
    const QString openFile = parser.value(openOption);
    if (parser.isSet(openOption) && !parser.isSet(professionalOption)) {
        err << "norvel-controller: --open goes with --professional\n";
        return 2;
    }
    if (parser.isSet(openOption) && !QFileInfo(openFile).isFile()) {
        err << "norvel-controller: cannot open " << openFile << "\n";
        return 2;
    }
    const QString importFile = parser.value(importOption);
    if (parser.isSet(importOption) && !QFileInfo(importFile).isFile()) {
        err << "norvel-controller: cannot open " << importFile << "\n";
        return 2;
    }

    QString error;
    std::unique_ptr<ResourceModule> resources = ResourceModule::load(language, &error);
    if (!resources) {
        err << "norvel-controller: " << error << "\n";
        return 1;
    }
    QTranslator qtTranslator;
    installQtTranslation(&qtTranslator, language);

    if (parser.isSet(classicOption)) {
        CNorvelControllerDlg classic(*resources);
        if (!classic.isValid()) {
            err << "norvel-controller: " << classic.error() << "\n";
            return 1;
        }
        classic.exec();
        return 0;
    }

    WizirdOptions options;
    options.ports = parser.values(portOption);
    QString backupError;
    options.backupDir = backupDirectory(parser.value(backupOption), &backupError);
    if (options.backupDir.isEmpty()) {
        err << "norvel-controller: " << backupError << "\n";
        return 2;
    }

    std::unique_ptr<SimServer> simulator;
    if (parser.isSet(demoOption)) {
        SimOptions simOptions;
        simOptions.preset = positional.isEmpty() ? defaultPresetName() : positional.first();
        if (!presetNames().contains(simOptions.preset)) {
            err << "norvel-controller: unknown preset '" << simOptions.preset << "' ("
                << presetNames().join(QStringLiteral(", ")) << ")\n";
            return 2;
        }
        if (parser.isSet(stationOption)) // a line of units, one after the other
            simOptions.line.units = 1000;
        simulator = std::make_unique<SimServer>(simOptions);
        if (!simulator->start(&error)) {
            err << "norvel-controller: cannot start the simulated controller: " << error << "\n";
            return 1;
        }
        options.ports = QStringList{simulator->devicePath()};
    }

    LinkWorker link;
    MessagePrompter prompter(*resources);
    if (parser.isSet(stationOption)) {
        station.document = parser.value(stationOption);
        station.ports = options.ports;
        station.record = parser.value(recordOption);
        station.operatorName = parser.value(operatorOption);
        station.yes = parser.isSet(yesOption);
        station.backupDir = options.backupDir;
        return runStationMode(*resources, prompter, station);
    }
    // The professional view's port choice, remembered between runs, serves every mode that
    // starts from a choice or a view; a port on the command line (or the demo's) wins.
    const QStringList viewPorts = options.ports.isEmpty() ? portsToSearch() : options.ports;
    std::uint8_t runMode = CStep1::kGuideMode;
    if (parser.isSet(chooseOption)) {
        options.ports = viewPorts;
        RunModeDialog chooser(*resources);
        if (!chooser.isValid()) {
            err << "norvel-controller: " << chooser.error() << "\n";
            return 1;
        }
        if (chooser.exec() != QDialog::Accepted)
            return 0;
        runMode = chooser.runMode();
    }
    if (runMode == CStep1::kImportMode) {
        const QString file =
            QFileDialog::getOpenFileName(nullptr, resources->string(MessageIds::ImportFileTitle),
                                         QString(), resources->string(MessageIds::DocumentFilter));
        if (file.isEmpty())
            return 0;
        return runImportMode(*resources, link, prompter, viewPorts, options.backupDir, file);
    }
    if (parser.isSet(professionalOption) || runMode == CStep1::kProfessionalMode)
        return runProfessionalMode(*resources, link, prompter, viewPorts, options.backupDir,
                                   openFile);
    if (parser.isSet(importOption))
        return runImportMode(*resources, link, prompter, viewPorts, options.backupDir, importFile);

    ConfigBlock block;
    Wizird frame(*resources, block, link, prompter, options);
    if (!frame.isValid()) {
        err << "norvel-controller: " << frame.error() << "\n";
        return 1;
    }
    prompter.setParentWindow(&frame);
    frame.exec();
    return 0;
}
