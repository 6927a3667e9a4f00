/*
 * Builds and fills the modal window that ShowUpdateInfo runs before a download. The constructor
 * leaves the buttons, box, notes and link without text; Prepara has to supply them before each
 * showing, because the component keeps one window and reuses it. OK ends the dialog as accepted,
 * which lets the download go ahead; Cancel rejects it.
 */
#include "online/cloud/mxWebUpdateInfo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mxWebUpdateInfo {

Tfrm_ShowInfoUpdate::Tfrm_ShowInfoUpdate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm_ShowInfoUpdate"));
  setWindowTitle(QStringLiteral("mxWebUpdate"));
  // With the customize hint only the title bar is asked for, no close button, so the user answers
  // through OK or Cancel (Esc also rejects).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(530, 453);
  auto* raiz = new QVBoxLayout(this);
  MemoNotas = new QPlainTextEdit(this);
  MemoNotas->setObjectName(QStringLiteral("MemoNotas"));
  MemoNotas->setReadOnly(true);
  raiz->addWidget(MemoNotas, 1);
  lblURL = new QLabel(this);
  lblURL->setObjectName(QStringLiteral("lblURL"));
  lblURL->setTextFormat(Qt::RichText);
  lblURL->setOpenExternalLinks(true);
  raiz->addWidget(lblURL);
  chk_FutureUpdate = new QCheckBox(this);
  chk_FutureUpdate->setObjectName(QStringLiteral("chk_FutureUpdate"));
  chk_FutureUpdate->setChecked(true);
  raiz->addWidget(chk_FutureUpdate);
  Panel_Bottom = new QWidget(this);
  Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
  auto* abajo = new QHBoxLayout(Panel_Bottom);
  btn_OK = new QPushButton(Panel_Bottom);
  btn_OK->setObjectName(QStringLiteral("btn_OK"));
  btn_OK->setDefault(true);
  btn_Cancel = new QPushButton(Panel_Bottom);
  btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
  abajo->addStretch();
  abajo->addWidget(btn_OK);
  abajo->addSpacing(3);
  abajo->addWidget(btn_Cancel);
  abajo->addStretch();
  raiz->addWidget(Panel_Bottom);
  connect(btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_ShowInfoUpdate::Prepara(const QString& ok, const QString& cancel, const QString& check, bool checkFuture,
                                  const QString& whatsNew, const QString& url) {
  btn_OK->setText(ok);
  btn_Cancel->setText(cancel);
  chk_FutureUpdate->setText(check);
  chk_FutureUpdate->setChecked(checkFuture);
  QString notas = whatsNew;
  // AssignResponse ends every item with a carriage return; dropping the last one avoids an empty
  // line at the end: "a\rb\r" shows as two lines, a and b.
  if (notas.endsWith(QLatin1Char('\r')))
    notas.chop(1);
  MemoNotas->setPlainText(notas.replace(QLatin1Char('\r'), QLatin1Char('\n')));
  // Both values go in through one arg call, so a "%20" inside the address is not taken for a place
  // marker.
  lblURL->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), url.toHtmlEscaped()));
}

// Still valid after the dialog closes; ShowUpdateInfo reads it after Cancel too.
bool Tfrm_ShowInfoUpdate::FutureUpdate() const { return chk_FutureUpdate->isChecked(); }

} // namespace mxWebUpdateInfo
