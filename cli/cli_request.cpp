// norvelctl's command line, parsed once into a request.
#include "cli_request.h"

#include <QCommandLineParser>

namespace {

const char kUsage[] =
    "Usage: norvelctl [--port DEV]... [--trace] [--backup-dir DIR] [--all] COMMAND\n"
    "\n"
    "Commands:\n"
    "  ports                     list the candidate serial ports in probe order, each with its\n"
    "                            stable /dev/serial/by-id name where it has one\n"
    "  probe                     find the controller; prints PORT VERSION KEY\n"
    "  read [-o FILE]            read the 128-byte configuration block\n"
    "  write FILE [--yes] [--force] [--no-verify] [--no-backup]\n"
    "                            write FILE (128 bytes, such as a backup) to the controller\n"
    "  show [--json]             the identity and every field the controller uses, with unit,\n"
    "                            meaning and valid values; --json prints the document\n"
    "  get NAME...               print NAME=VALUE for each field named\n"
    "  set NAME=VALUE... [--yes] [--dry-run] [--force] [--no-verify] [--no-backup]\n"
    "                            change fields by name (VALUE a whole number or true/false)\n"
    "  export [FILE]             the controller's configuration document (JSON)\n"
    "  import FILE [--only NAME,...] [--yes] [--dry-run] [--force] [--no-verify] [--no-backup]\n"
    "                            apply a configuration document to the controller\n"
    "  diff A [B]                compare two configurations, each a document, a 128-byte image\n"
    "                            or the word 'controller' (B defaults to the controller)\n"
    "  backups                   list the saved images: first-connection images and history\n"
    "  plot FILE.png|FILE.svg [--curve NAME] [--from DOC]\n"
    "                            draw the throttle, regen, voltage and temperature curves of the\n"
    "                            controller (or of DOC) into one PNG or SVG picture, or the\n"
    "                            --curve alone\n"
    "  station DOC [--record URL] [--operator NAME] [--units N] [--yes]\n"
    "                            the production station: applies DOC, as import does, to each\n"
    "                            controller that answers on the ports (every port, also those\n"
    "                            plugged in later, unless --port), once per controller; one\n"
    "                            line per unit: PORT SERIAL PASS|FAIL REASON (N.NN s)\n"
    "  records [--record URL] [--serial S] [--since TIME] [--result pass|fail] [--csv]\n"
    "                            the station's record, newest first, or as CSV\n"
    "\n"
    "Options:\n"
    "  --port DEV        probe DEV instead of searching (repeatable); a stable name such as\n"
    "                    /dev/serial/by-id/usb-... is taken too\n"
    "  --all             run probe, show, export DIR, set, import or write on every port\n"
    "                    where a controller answers, all at once; each line starts with the\n"
    "                    port, a summary line ends the output; export writes DIR/KEY.json;\n"
    "                    show --json prints one JSON object of the documents by port\n"
    "  --trace           print every frame sent and received on standard error\n"
    "  --backup-dir DIR  folder of the backup images (default: the program's folder when\n"
    "                    writable, else ~/.local/share/Norvel/Norvel Controller)\n"
    "  -o FILE           read: write the block to FILE instead of a hex dump\n"
    "  --json            show: print the configuration document\n"
    "  --yes             do not ask whether the motor is stopped\n"
    "  --force           accept a file or document of another model or software version, and\n"
    "                    settings that do not work together (such as an under-voltage limit\n"
    "                    whose cut-back reaches into the over-voltage one)\n"
    "  --dry-run         print the changes and stop before writing\n"
    "  --no-verify       do not read the block back after the commit\n"
    "  --no-backup       write even when the controller's image cannot be saved first\n"
    "  --only NAME,...   import: apply only these fields of the document\n"
    "  --curve NAME      plot: throttle, regen, voltage or temperature (default: every curve\n"
    "                    the controller has, two a row)\n"
    "  --from DOC        plot: a document or 128-byte image instead of the controller\n"
    "  --record URL      station, records: an SQLite file, or\n"
    "                    postgresql://USER[:PASSWORD]@HOST[:PORT]/DB (default: the file\n"
    "                    ~/.local/share/Norvel/Norvel Controller/station-record.sqlite)\n"
    "  --operator NAME   station: the operator's name, recorded with every unit\n"
    "  --units N         station: stop after N units\n"
    "  --serial S, --since TIME (ISO 8601), --result pass|fail, --csv\n"
    "                    records: only these units; CSV for a spreadsheet\n"
    "  -h, --help        print this help\n"
    "  --version         print the program's name and version\n"
    "\n"
    "Before every write the controller's image is saved in the backup folder's history, and\n"
    "its first-connection image when there is none yet; when it cannot be saved, nothing is\n"
    "written (unless --no-backup). After the commit the block is read back and compared with\n"
    "what was written. A controller of a series the tool does not serve, or a special\n"
    "version, is not written to; set and import convert the legacy control mode as the wizard\n"
    "does.\n"
    "\n"
    "Exit codes: 0 success, 1 link, controller or verification failure, 2 bad usage or\n"
    "refused input. diff, as diff(1) does: 0 equal, 1 different, 2 bad input or failed link.\n"
    "With --all: 0 only when the command succeeded on every controller found and at least\n"
    "one was found; otherwise 1 (2 when every failure was a refusal or bad usage).\n"
    "station: 0 when every unit passed (also after one Ctrl+C, which finishes the units in\n"
    "progress), 1 when any failed, 130 after a second Ctrl+C. SIGUSR1 prints the count.\n";

// Which commands take which options, and how many words each command takes.
struct CommandShape
{
    const char* name;
    int minWords; // the command word included
    int maxWords; // -1: any number
    const char* usage;
};
constexpr CommandShape kCommands[] = {
    {"ports", 1, 1, "ports"},
    {"probe", 1, 1, "probe"},
    {"read", 1, 1, "read [-o FILE]"},
    {"write", 2, 2, "write FILE [--yes] [--force] [--no-verify] [--no-backup]"},
    {"show", 1, 1, "show [--json]"},
    {"get", 2, -1, "get NAME..."},
    {"set", 2, -1, "set NAME=VALUE... [--yes] [--dry-run] [--force] [--no-verify] [--no-backup]"},
    {"export", 1, 2, "export [FILE]"},
    {"import", 2, 2,
     "import FILE [--only NAME,...] [--yes] [--dry-run] [--force] [--no-verify] [--no-backup]"},
    {"diff", 2, 3, "diff A [B]"},
    {"backups", 1, 1, "backups"},
    {"plot", 2, 2,
     "plot FILE.png|FILE.svg [--curve throttle|regen|voltage|temperature] [--from DOC]"},
    {"station", 2, 2,
     "station DOC [--port DEV]... [--record URL] [--operator NAME] [--units N] [--yes]"},
    {"records", 1, 1,
     "records [--record URL] [--serial S] [--since TIME] [--result pass|fail] [--csv]"},
    // Not in the help: the names the bash completion offers, from the program itself.
    {"fields", 1, 2, "fields [writable]"},
    {"curves", 1, 1, "curves"},
};

} // namespace

const char* cliUsage()
{
    return kUsage;
}

bool CliRequest::writes() const
{
    return !write.dryRun &&
           (command == QLatin1String("set") || command == QLatin1String("import") ||
            command == QLatin1String("write"));
}

bool parseCliRequest(const QStringList& arguments, CliRequest* request, QString* problem)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption portOption("port", "serial device", "DEV");
    const QCommandLineOption traceOption("trace", "trace frames");
    const QCommandLineOption backupOption("backup-dir", "backup folder", "DIR");
    const QCommandLineOption outputOption(QStringList{"o", "output"}, "output file", "FILE");
    const QCommandLineOption jsonOption("json", "print the document");
    const QCommandLineOption yesOption("yes", "do not ask");
    const QCommandLineOption forceOption("force", "accept another controller's file");
    const QCommandLineOption dryRunOption("dry-run", "stop before writing");
    const QCommandLineOption noVerifyOption("no-verify", "no read-back");
    const QCommandLineOption noBackupOption("no-backup", "write without a backup");
    const QCommandLineOption onlyOption("only", "fields to import", "NAME,...");
    const QCommandLineOption allOption("all", "every controller");
    const QCommandLineOption curveOption("curve", "curve to plot", "NAME");
    const QCommandLineOption fromOption("from", "configuration to plot", "DOC");
    const QCommandLineOption recordOption("record", "station record", "URL");
    const QCommandLineOption operatorOption("operator", "operator", "NAME");
    const QCommandLineOption unitsOption("units", "units", "N");
    const QCommandLineOption serialOption("serial", "serial number", "S");
    const QCommandLineOption sinceOption("since", "since", "TIME");
    const QCommandLineOption resultOption("result", "result", "pass|fail");
    const QCommandLineOption csvOption("csv", "comma-separated values");
    const QCommandLineOption helpOption(QStringList{"h", "help"}, "help");
    const QCommandLineOption versionOption("version", "version");
    parser.addOptions({portOption, traceOption, backupOption, outputOption, jsonOption, yesOption,
                       forceOption, dryRunOption, noVerifyOption, onlyOption, allOption, helpOption,
                       versionOption});
    parser.addOptions({curveOption, fromOption, noBackupOption, recordOption, operatorOption,
                       unitsOption, serialOption, sinceOption, resultOption, csvOption});
    const auto refuse = [problem](const QString& why) {
        *problem = why;
        return false;
    };
    if (!parser.parse(QStringList{"norvelctl"} + arguments))
        return refuse(parser.errorText());
    CliRequest& r = *request;
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        r.kind = parser.isSet(helpOption) ? CliRequest::Kind::Help : CliRequest::Kind::Version;
        return true;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return refuse(QStringLiteral("no command given"));
    const QString command = positional.first();
    const CommandShape* shape = nullptr;
    for (const CommandShape& c : kCommands)
        if (command == QLatin1String(c.name))
            shape = &c;
    if (shape == nullptr)
        return refuse(QStringLiteral("unknown command '%1'").arg(command));
    if (positional.size() < shape->minWords ||
        (shape->maxWords >= 0 && positional.size() > shape->maxWords))
        return refuse(QStringLiteral("wrong number of arguments for '%1'; usage: norvelctl %2")
                          .arg(command, QLatin1String(shape->usage)));

    // An option that the command does not take is refused rather than ignored.
    const QString usage = QLatin1String(shape->usage);
    const std::pair<const QCommandLineOption*, const char*> commandOptions[] = {
        {&outputOption, "-o FILE"},   {&jsonOption, "--json"},
        {&yesOption, "--yes"},        {&forceOption, "--force"},
        {&dryRunOption, "--dry-run"}, {&noVerifyOption, "--no-verify"},
        {&onlyOption, "--only"},      {&curveOption, "--curve"},
        {&fromOption, "--from"},      {&noBackupOption, "--no-backup"},
        {&recordOption, "--record"},  {&operatorOption, "--operator"},
        {&unitsOption, "--units"},    {&serialOption, "--serial"},
        {&sinceOption, "--since"},    {&resultOption, "--result"},
        {&csvOption, "--csv"},
    };
    for (const auto& [option, text] : commandOptions)
        if (parser.isSet(*option) && !usage.contains(QLatin1String(text)))
            return refuse(QStringLiteral("%1 is not an option of '%2'; usage: norvelctl %3")
                              .arg(QString::fromLatin1(text).section(QLatin1Char(' '), 0, 0),
                                   command, usage));

    r.command = command;
    r.words = positional.mid(1);
    r.ports = parser.values(portOption);
    r.backupDir = parser.value(backupOption);
    r.trace = parser.isSet(traceOption);
    r.all = parser.isSet(allOption);
    r.output = parser.value(outputOption);
    r.json = parser.isSet(jsonOption);
    r.curve = parser.value(curveOption);
    if (parser.isSet(fromOption))
        r.from = parser.value(fromOption);
    r.write.yes = parser.isSet(yesOption);
    r.write.force = parser.isSet(forceOption);
    r.write.dryRun = parser.isSet(dryRunOption);
    r.write.verify = !parser.isSet(noVerifyOption);
    r.write.noBackup = parser.isSet(noBackupOption);
    for (const QString& name : parser.values(onlyOption))
        r.write.only += name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // An empty list would mean every field: a script's empty variable must not import them all.
    if (parser.isSet(onlyOption) && r.write.only.isEmpty())
        return refuse(QStringLiteral("--only names no field"));

    CliStationOptions& station = r.station;
    station.record = parser.value(recordOption);
    station.operatorName = parser.value(operatorOption);
    if (parser.isSet(unitsOption)) {
        bool ok = false;
        station.units = parser.value(unitsOption).toInt(&ok);
        if (!ok || station.units <= 0)
            return refuse(QStringLiteral("--units %1: expected a positive number")
                              .arg(parser.value(unitsOption)));
    }
    station.serial = parser.value(serialOption);
    if (parser.isSet(sinceOption)) {
        station.since = QDateTime::fromString(parser.value(sinceOption), Qt::ISODateWithMs);
        if (!station.since.isValid())
            return refuse(QStringLiteral("--since %1: expected an ISO 8601 time such as "
                                         "2024-05-01T08:00:00Z")
                              .arg(parser.value(sinceOption)));
    }
    if (parser.isSet(resultOption)) {
        const QString result = parser.value(resultOption).toLower();
        if (result != QLatin1String("pass") && result != QLatin1String("fail"))
            return refuse(QStringLiteral("--result takes pass or fail"));
        station.passed = result == QLatin1String("pass");
    }
    station.csv = parser.isSet(csvOption);

    if (r.all) {
        static const QStringList kAllCommands = {"probe", "show",   "export",
                                                 "set",   "import", "write"};
        if (!kAllCommands.contains(command))
            return refuse(QStringLiteral("--all works with probe, show, export DIR, set, "
                                         "import and write, not with '%1'")
                              .arg(command));
        if (command == QLatin1String("export") && r.words.size() != 1)
            return refuse(QStringLiteral("export with --all needs the folder to write the "
                                         "documents in; usage: norvelctl --all export DIR"));
    }
    return true;
}
