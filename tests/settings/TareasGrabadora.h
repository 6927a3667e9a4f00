#pragma once
// A task service that keeps its tasks in memory and records every registration (name,
// definition, user, password, logon type), for the tests of the task model and the wizard.
#include "settings/config/schedule/TaskSchedApi.h"

#include <QMap>

struct TRegistroTarea {
  QString Name;
  TaskSchedApi::TTaskDefinitionData Definition;
  QString User;
  QString Password;
  int LogonType = 0;
};

class TTareasGrabadora : public TaskSchedApi::ITaskBackend {
public:
  bool Available(QString* reason) override
  {
    if (!Disponible && reason)
      *reason = Motivo;
    return Disponible;
  }
  QStringList List() override { return Tareas.keys(); }
  std::optional<TaskSchedApi::TTaskDefinitionData> Read(const QString& name) override
  {
    for (auto it = Tareas.cbegin(); it != Tareas.cend(); ++it)
      if (it.key().compare(name, Qt::CaseInsensitive) == 0)
        return it.value();
    return std::nullopt;
  }
  bool Register(const QString& name, const TaskSchedApi::TTaskDefinitionData& d, const QString& user,
                const QString& password, int logonType, TaskSchedApi::TTaskError& error) override
  {
    Registros.append({name, d, user, password, logonType});
    if (Rechazo.Code != 0) {
      error = Rechazo;
      return false;
    }
    Tareas[name] = d;
    return true;
  }
  bool Delete(const QString& name, TaskSchedApi::TTaskError& error) override
  {
    if (!Tareas.remove(name)) {
      error = {0x80070002, QStringLiteral("no existe")};
      return false;
    }
    return true;
  }

  bool Disponible = true;
  QString Motivo;
  TaskSchedApi::TTaskError Rechazo;   // a Code other than 0: every registration fails so
  QMap<QString, TaskSchedApi::TTaskDefinitionData> Tareas;
  QList<TRegistroTarea> Registros;
};
