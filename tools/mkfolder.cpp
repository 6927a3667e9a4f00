// tolvar-mkfolder: lays out a program folder with fresh databases.
//   tolvar-mkfolder DIR [--demo] [--no-optional]    one program folder
//   tolvar-mkfolder --templates DIR                 the test templates: DIR/blank and DIR/demo
#include "ProgramFolder.h"

#include "platform/db/ZDbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

// Turns the arguments into FolderOptions and hands them to CreateProgramFolder. The exit code is 0
// on success, 1 when an exception stops the build and 2 for wrong usage.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  try {
    QElapsedTimer timer;
    timer.start();
    if (args.size() == 2 && args[0] == QLatin1String("--templates")) {
      const QString root = args[1];
      // Deletes everything under DIR, not just blank/ and demo/, so DIR must hold nothing else
      // worth keeping.
      QDir(root).removeRecursively();
      setup::FolderOptions blank;
      blank.forcedWrites = false;
      setup::CreateProgramFolder(root + QStringLiteral("/blank"), blank);
      // Copied from blank to keep forced writes off; pdfPrinter stays false, so the demo
      // template's config.ini has printing off.
      setup::FolderOptions demo = blank;
      demo.demoData = true;
      setup::CreateProgramFolder(root + QStringLiteral("/demo"), demo);
      std::printf("test templates ready in %s (%lld ms)\n", qPrintable(root), timer.elapsed());
      return 0;
    }
    // The folder must come first: "--demo DIR" ends here, and so does "--templates" without
    // exactly one DIR.
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
      std::fprintf(stderr, "usage: tolvar-mkfolder DIR [--demo] [--no-optional] | --templates DIR\n");
      return 2;
    }
    setup::FolderOptions options;
    if (args.contains(QStringLiteral("--demo"))) options = setup::DemoFolderOptions();
    // Set after the --demo assignment, which replaces the whole struct and would undo
    // --no-optional.
    options.optionalSchema = !args.contains(QStringLiteral("--no-optional"));
    setup::CreateProgramFolder(args[0], options);
    std::printf("program folder ready in %s (%lld ms)\n", qPrintable(args[0]), timer.elapsed());
    return 0;
  } catch (const db::EZDatabaseError& e) {
    std::fprintf(stderr, "tolvar-mkfolder: %s\n", qPrintable(e.Message()));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tolvar-mkfolder: %s\n", e.what());
    return 1;
  }
}
