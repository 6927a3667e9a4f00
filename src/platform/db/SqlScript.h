#pragma once
// Runs SQL scripts of the shape isql reads: statements ended by the current terminator,
// "SET TERM x ;" to change it (for triggers and procedures), comments with -- and /* */.
#include <QString>
#include <QStringList>

namespace db {

class TZConnection;

// Splits a script into statements (without terminators). COMMIT statements are dropped:
// the runner commits on its own.
QStringList SplitScript(const QString& script);

// Runs the statements. Schema statements commit one by one (later statements need the
// objects committed); consecutive data statements run in one transaction.
void RunScript(TZConnection& connection, const QString& script);
void RunScriptFile(TZConnection& connection, const QString& path);

} // namespace db
