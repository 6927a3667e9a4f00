// The company data window on the demo shop: the empresa row and the counter customer's copy
// saved together (or not at all), the [Correo] keys written only when changed, the logo and
// caption messages, the mail checks; and the certificate files for invoice cancellation made
// from a self-signed certificate and an encrypted PKCS#8 key that the test makes, read back
// with libcrypto.
#include "support/TestEnv.h"
#include "support/AnfitrionDialogos.h"
#include "support/OtraCaja.h"

#include "core/Mensajes.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/data/Empresa.h"
#include "settings/RegistroConfiguracion.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using Empresa::TfrmEmpresa;
using ui::DialogTester;

namespace {

// A self-signed certificate (DER) and its key as encrypted PKCS#8 DER, as the SAT hands them.
void CreaCertificado(const QString& cer, const QString& key, const QByteArray& password) {
  EVP_PKEY* pkey = EVP_RSA_gen(2048);
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, pkey);
  X509_NAME* nombre = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("PRUEBA SA"), -1, -1, 0);
  X509_set_issuer_name(x, nombre);
  X509_sign(x, pkey, EVP_sha256());
  BIO* b = BIO_new_file(cer.toLocal8Bit().constData(), "wb");
  i2d_X509_bio(b, x);
  BIO_free(b);
  b = BIO_new_file(key.toLocal8Bit().constData(), "wb");
  i2d_PKCS8PrivateKey_bio(b, pkey, EVP_des_ede3_cbc(), const_cast<char*>(password.constData()), int(password.size()),
                          nullptr, nullptr);
  BIO_free(b);
  X509_free(x);
  EVP_PKEY_free(pkey);
}

int Frase(char* buf, int size, int, void* u) {
  const QByteArray& f = *static_cast<const QByteArray*>(u);
  const int n = std::min<int>(size, f.size());
  memcpy(buf, f.constData(), size_t(n));
  return n;
}

// The private key of a PEM file, opened with the pass phrase (empty: none asked).
EVP_PKEY* LeeLlave(const QString& archivo, const QByteArray& frase) {
  BIO* b = BIO_new_file(archivo.toLocal8Bit().constData(), "rb");
  if (!b) return nullptr;
  QByteArray f = frase;
  EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, Frase, &f);
  BIO_free(b);
  return k;
}

// Records the numbered messages posted to the application.
class Mensajero : public QObject {
public:
  QList<QPair<int, qintptr>> vistos;   // (wParam of 1924 or the message, lParam)
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == QCoreApplication::instance() && e->type() == Mensajes::TMensaje::Tipo()) {
      auto* m = static_cast<Mensajes::TMensaje*>(e);
      vistos << qMakePair(m->Msg == Mensajes::WM_MESSAGESVENTAS ? int(m->WParam) : m->Msg, m->LParam);
    }
    return false;
  }
};

} // namespace

class tst_Empresa : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmEmpresa> w_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  QString valor(const QString& sql) { return testenv::scalar(conn(), sql); }
  void ejecuta(const QString& sql) { conn().ExecuteDirect(sql); }
  void abre() {
    w_ = std::make_unique<TfrmEmpresa>();
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  void escribe(QLineEdit* e, const QString& texto) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
  }
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records())
      if (d.kind != ui::DialogKind::Modal) r << d.text;
    return r;
  }
  bool hayClave(const QString& seccion, const QString& clave) {
    return ini::TIniFile(rezConsts::ArchivoConfiguracion()).ValueExists(seccion, clave);
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.EraseSection(QStringLiteral("Correo"));
    f.EraseSection(QStringLiteral("Empresa"));
    DialogTester::clear();
  }
  void cleanup() {
    w_.reset();
    const int pendientes = DialogTester::pendingModals() + DialogTester::pendingAnswers();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // The first save inserts the row, the next ones update it.
  void insertaLuegoActualiza() {
    ejecuta(QStringLiteral("DELETE FROM empresa"));
    for (const QString& nombre : {QStringLiteral("PAPELERIA UNO"), QStringLiteral("PAPELERIA DOS")}) {
      abre();
      escribe(w_->txtNombreEmp, nombre);
      escribe(w_->txtRfcEmp, QStringLiteral("XAXX010101000"));
      w_->btnGuardar->click();
      QVERIFY(!w_->isVisible());
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
      QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), nombre);
      QVERIFY(!valor(QStringLiteral("SELECT fecha FROM empresa")).isEmpty());
      QCOMPARE(w_->sNombre, nombre);
      QVERIFY(w_->bCambios);
    }
    QCOMPARE(mensajes(), QStringList());
  }

  // Enter on a focused button presses that button: "Cerrar" closes without saving, the logo's
  // "..." opens its file dialog; neither is taken for "Guardar".
  void enterEnElBotonEnfocado_data() {
    QTest::addColumn<bool>("cerrar");   // else the logo's "..."
    QTest::newRow("cerrar") << true;
    QTest::newRow("logo") << false;
  }
  void enterEnElBotonEnfocado() {
    QFETCH(bool, cerrar);
    const QString antes = valor(QStringLiteral("SELECT nombre FROM empresa"));
    abre();
    escribe(w_->txtNombreEmp, QStringLiteral("OTRO NOMBRE"));
    QPushButton* b = cerrar ? w_->btnCerrar : w_->btnLogo;
    for (int i = 0; i < w_->pgcEmpresa->count(); ++i)
      if (w_->pgcEmpresa->widget(i)->isAncestorOf(b)) w_->pgcEmpresa->setCurrentIndex(i);
    b->setFocus();
    QVERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(w_->isVisible(), !cerrar);
    if (cerrar)
      QCOMPARE(w_->result(), int(QDialog::Rejected));
    else
      QVERIFY(!DialogTester::records().isEmpty());   // the file dialog, closed as with Escape
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), antes);
  }

  // The street whole in empresa, cut in the counter customer; no counter customer is fine.
  void copiaAlCliente_data() {
    QTest::addColumn<bool>("hayCliente");
    QTest::newRow("con cliente de mostrador") << true;
    QTest::newRow("sin cliente de mostrador") << false;
  }
  void copiaAlCliente() {
    QFETCH(bool, hayCliente);
    if (!hayCliente) ejecuta(QStringLiteral("UPDATE clientes SET nombre = 'OTRO' WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'"));
    const QString calle = QStringLiteral("AVENIDA DE LOS INSURGENTES SUR 1234 ABCD");   // 40
    QCOMPARE(calle.size(), 40);
    abre();
    escribe(w_->txtCalleEmp, calle);
    escribe(w_->txtColoniaEmp, QStringLiteral("CENTRO"));
    escribe(w_->txtCpEmp, QStringLiteral("06000"));
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT calle FROM empresa")), calle);
    if (hayCliente) {
      QCOMPARE(valor(QStringLiteral("SELECT calleemp || '|' || coloniaemp || '|' || cpemp FROM clientes "
                                    "WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'")),
               calle.left(35) + QStringLiteral("|CENTRO|06000"));
    } else {
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE calleemp = '%1'").arg(calle.left(35))),
               QStringLiteral("0"));
    }
  }

  // A window left open while another workstation saved the company data writes only what was
  // changed in it: the other workstation's fields stay, and the counter customer gets the
  // address as stored.
  void ventanaViejaNoPisaOtraEstacion() {
    ejecuta(QStringLiteral("DELETE FROM empresa"));
    ejecuta(QStringLiteral("INSERT INTO empresa (nombre, serie, calle, telefono) "
                           "VALUES ('ANTES', 'A', 'CALLE VIEJA', '111')"));
    abre();
    QCOMPARE(w_->txtSerie->text(), QStringLiteral("A"));
    // Another workstation saves meanwhile.
    ejecuta(QStringLiteral("UPDATE empresa SET serie = 'B2', calle = 'CALLE NUEVA'"));
    escribe(w_->txtTelefonoEmp, QStringLiteral("5550001"));
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || serie || '|' || calle || '|' || telefono FROM empresa")),
             QStringLiteral("ANTES|B2|CALLE NUEVA|5550001"));
    QCOMPARE(valor(QStringLiteral("SELECT calleemp FROM clientes WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'")),
             QStringLiteral("CALLE NUEVA"));
    QCOMPARE(w_->sNombre, QStringLiteral("ANTES"));
  }

  // The first company data of the shop, saved at two workstations at once (the table still
  // empty for both): one row comes of it, holding what each one typed, never two rows of which
  // the readers would show either.
  void primerGuardadoEnDosEstaciones() {
    ejecuta(QStringLiteral("DELETE FROM empresa"));
    abre();
    escribe(w_->txtNombreEmp, QStringLiteral("ESTA CAJA"));
    {
      // The other workstation's save in progress: its row inserted, not yet committed.
      testenv::OtraCaja otra(*folder_, QStringLiteral("INSERT INTO empresa (nombre, serie) VALUES ('OTRA CAJA', :otro)"), 7);
      w_->btnGuardar->click();
      otra.Termina();
    }
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre || '|' || serie FROM empresa")), QStringLiteral("ESTA CAJA|7"));
  }

  // config.ini that cannot be written when saving: the company data are stored, and the message
  // says so, and that the certificate, mail and folder settings were not; the window stays open.
  void configuracionNoEscribible() {
    abre();
    escribe(w_->txtNombreEmp, QStringLiteral("TIENDA NUEVA"));
    w_->txtFileCer->setText(QStringLiteral("/ruta/nueva.cer"));
    const QString ini = rezConsts::ArchivoConfiguracion();
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkpath(ini));   // a folder where the file was: no write gets through
    w_->btnGuardar->click();
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("TIENDA NUEVA"));
    QCOMPARE(mensajes().size(), 1);
    const QString m = mensajes().first();
    QVERIFY2(m.contains(QStringLiteral("Los datos de la empresa se guardaron")) && m.contains(ini) &&
                 m.contains(QStringLiteral("no se guardaron")),
             qPrintable(m));
    QVERIFY(w_->isVisible());
    QVERIFY(QDir().rmdir(ini));
  }

  // A failure in the counter customer's copy leaves empresa as it was.
  void falloNoCambiaEmpresa() {
    ejecuta(QStringLiteral("UPDATE empresa SET nombre = 'ANTES'"));
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'copia rechazada'"));
    ejecuta(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR clientes BEFORE UPDATE AS BEGIN EXCEPTION E_PRUEBA; END"));
    abre();
    escribe(w_->txtNombreEmp, QStringLiteral("DESPUES"));
    w_->btnGuardar->click();
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("ANTES"));
    QCOMPARE(mensajes().size(), 1);
    QVERIFY(mensajes().first().contains(QStringLiteral("copia rechazada")));
    QVERIFY(w_->isVisible());
    QVERIFY(!w_->bCambios);
  }

  // The key's and the mail's passwords come back as typed, however long, and a save that
  // changes nothing leaves config.ini as it was: each enciphered text is one line there.
  void secretos_data() {
    QTest::addColumn<QString>("clave");
    QTest::newRow("corta") << QStringLiteral("clave-sat 12");
    QTest::newRow("de 33 caracteres") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456");
    QTest::newRow("larga con acentos") << QStringLiteral("contraseña del ñandú para el SAT, año 2026: ¡válida!");
    QTest::newRow("vacía") << QString();
  }
  void secretos() {
    QFETCH(QString, clave);
    abre();
    w_->txtPrivateKey->setText(clave);
    w_->txtEmailPass->setText(clave);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    auto contenido = [] {
      QFile f(rezConsts::ArchivoConfiguracion());
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray guardado = contenido();
    abre();
    QCOMPARE(w_->txtPrivateKey->text(), clave);
    QCOMPARE(w_->txtEmailPass->text(), clave);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(contenido(), guardado);
  }

  // Only the mail keys that changed are written; the [Empresa] paths always are.
  void correo_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QStringList>("escritas");
    QTest::newRow("nada") << "" << QStringList();
    QTest::newRow("cuenta") << "cuenta" << QStringList{"EmailAccount"};
    QTest::newRow("contrasena") << "pass" << QStringList{"EmailPass"};
    QTest::newRow("otro servidor") << "otro" << QStringList{"TipoMailServer", "ServerName", "Port"};
  }
  void correo() {
    QFETCH(QString, cambio);
    QFETCH(QStringList, escritas);
    abre();
    if (cambio == QLatin1String("cuenta")) escribe(w_->txtEmailAcount, QStringLiteral("ventas"));
    if (cambio == QLatin1String("pass")) escribe(w_->txtEmailPass, QStringLiteral("secreta"));
    if (cambio == QLatin1String("otro")) {
      w_->rdgMailServer->button(2)->click();
      escribe(w_->txtServerName, QStringLiteral("smtp.tienda.mx"));
      escribe(w_->txtPort, QStringLiteral("587"));
    }
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QStringList hay;
    for (const char* k : {"TipoMailServer", "EmailAccount", "EmailPass", "ServerName", "Port", "SecurityTLS",
                          "MensajeCorreo", "EmisorCorreo", "AsuntoCorreo"})
      if (hayClave(QStringLiteral("Correo"), QString::fromLatin1(k))) hay << QString::fromLatin1(k);
    QCOMPARE(hay, escritas);
    for (const char* k : {"FileKey", "FileCer", "PrivateKey", "DirFacturas", "DirDropBox", "DirMega"})
      QVERIFY2(hayClave(QStringLiteral("Empresa"), QString::fromLatin1(k)), k);
    // Read back as written.
    abre();
    if (cambio == QLatin1String("pass")) QCOMPARE(w_->txtEmailPass->text(), QStringLiteral("secreta"));
    if (cambio == QLatin1String("otro")) QCOMPARE(w_->txtPort->text(), QStringLiteral("587"));
  }

  // The texts of the mail and the folders come back as typed: a message of several lines whole
  // (none of its lines read as a key or a section of config.ini), blanks and quotes around a
  // text kept, a backslash kept; a one-line text is stored as it always was.
  void textosSeRecuperan_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("guardado");   // the line in config.ini after "="; empty: not checked
    QTest::newRow("mensaje de varias líneas")
        << "txtMensajeCorreo"
        << "Estimado cliente:\n\nLe enviamos su factura.\nPort=25\n[Empresa]\nFileKey=/otra.key\nAtentamente" << "";
    QTest::newRow("mensaje con diagonales y espacios") << "txtMensajeCorreo" << "  Vea C:\\nuevas\\r  " << "";
    QTest::newRow("mensaje de un renglón, como siempre")
        << "txtMensajeCorreo" << "Gracias por su compra; vea C:\\nuevas" << "Gracias por su compra; vea C:\\nuevas";
    QTest::newRow("asunto entre comillas") << "txtAsuntoCorreo" << "\"Factura\"" << "";
    QTest::newRow("negocio con espacios alrededor") << "txtEmisorCorreo" << "  TIENDA LA LUZ " << "";
    QTest::newRow("carpeta con espacio final") << "txtDirFacturas" << "/datos/facturas 2026 " << "";
  }
  void textosSeRecuperan() {
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QString, guardado);
    abre();
    QWidget* w = w_->findChild<QWidget*>(caja);
    QVERIFY(w);
    auto pon = [](QWidget* w, const QString& t) {
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
      if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(t);
    };
    auto texto_de = [](QWidget* w) {
      if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
      return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    };
    pon(w, texto);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    if (!guardado.isEmpty()) {
      QFile archivo(rezConsts::ArchivoConfiguracion());
      QVERIFY(archivo.open(QIODevice::ReadOnly));
      QVERIFY2(archivo.readAll().contains("=" + guardado.toLatin1() + "\r\n"), qPrintable(guardado));
    }
    // Nothing but the window's own keys in its sections, and no section of a line of the text.
    QStringList correo;
    f.ReadSection(QStringLiteral("Correo"), correo);
    for (const QString& k : correo)
      QVERIFY2(QStringList({"MensajeCorreo", "MensajeCorreoLineas", "EmisorCorreo", "AsuntoCorreo"}).contains(k),
               qPrintable(k));
    {
      QFile archivo(rezConsts::ArchivoConfiguracion());
      QVERIFY(archivo.open(QIODevice::ReadOnly));
      QCOMPARE(archivo.readAll().count("\n[Empresa]"), 1);
    }
    abre();
    QCOMPARE(texto_de(w_->findChild<QWidget*>(caja)), texto);
    QCOMPARE(w_->txtPort->text(), QStringLiteral("465"));
    QCOMPARE(w_->txtFileKey->text(), QString());
    // Saved again untouched, it stays as it is.
    w_->btnGuardar->click();
    abre();
    QCOMPARE(texto_de(w_->findChild<QWidget*>(caja)), texto);
  }

  // A message stored on one line before reads as it did, backslashes and all, in quotes too
  // (the quotes dropped, as they always were); saved untouched it stays as it is.
  void mensajeGuardadoAntes_data() {
    QTest::addColumn<QString>("guardado");   // the value as it was written, as it stands
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin comillas") << "Gracias por su compra. Vea C:\\facturas\\nuevas"
                                  << "Gracias por su compra. Vea C:\\facturas\\nuevas";
    QTest::newRow("entre comillas") << "\"Gracias por su compra. Vea C:\\nuevas\\\\respaldo\""
                                    << "Gracias por su compra. Vea C:\\nuevas\\\\respaldo";
  }
  void mensajeGuardadoAntes() {
    QFETCH(QString, guardado);
    QFETCH(QString, mensaje);
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Correo"), QStringLiteral("MensajeCorreo"), guardado);
    abre();
    QCOMPARE(w_->txtMensajeCorreo->toPlainText(), mensaje);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Correo"), QStringLiteral("MensajeCorreo"), QString()),
             mensaje);
  }

  // A mail server or security choice the window does not offer (a hand-edited config.ini, a
  // later version) selects nothing and stays stored as it is; a choice made replaces it.
  void eleccionDesconocida_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<int>("elegido");   // -1: untouched
    QTest::newRow("servidor 7") << "TipoMailServer" << "7" << -1;
    QTest::newRow("servidor -1") << "TipoMailServer" << "-1" << -1;
    QTest::newRow("seguridad 2") << "SecurityTLS" << "2" << -1;
    QTest::newRow("seguridad 2, elige Explicit TLS") << "SecurityTLS" << "2" << 1;
    QTest::newRow("seguridad 2, elige Implicit TLS") << "SecurityTLS" << "2" << 0;
    QTest::newRow("servidor 3, elige el primero") << "TipoMailServer" << "3" << 0;
  }
  void eleccionDesconocida() {
    QFETCH(QString, clave);
    QFETCH(QString, guardado);
    QFETCH(int, elegido);
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    if (clave == QLatin1String("SecurityTLS")) f.WriteString(QStringLiteral("Correo"), QStringLiteral("TipoMailServer"), QStringLiteral("2"));
    f.WriteString(QStringLiteral("Correo"), clave, guardado);
    const bool seguridad = clave == QLatin1String("SecurityTLS");
    auto grupo = [&] { return seguridad ? w_->rdgSecurityMail : w_->rdgMailServer; };
    abre();
    QCOMPARE(grupo()->checkedId(), -1);
    if (elegido >= 0) grupo()->button(elegido)->click();
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(f.ReadString(QStringLiteral("Correo"), clave, QString()), elegido >= 0 ? QString::number(elegido) : guardado);
    abre();
    QCOMPARE(grupo()->checkedId(), elegido);
  }

  // A text config.ini cannot keep as typed (a character Windows-1252 lacks, a line break in a
  // one-line box) is refused with its reason, on its page and with its box focused; nothing is
  // stored, not even the company row.
  void textosQueNoSeGuardan_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    const QString fuera = QStringLiteral("El texto de \"%1\" tiene caracteres que no se pueden guardar en la "
                                         "configuración: %2. Cámbielos o quítelos.");
    const QString salto =
        QStringLiteral("El texto de \"%1\" no puede tener saltos de línea: escríbalo en un solo renglón.");
    QTest::newRow("asunto con ideogramas") << "txtAsuntoCorreo" << "Factura 發票 發" << fuera.arg("Asunto", "發票");
    QTest::newRow("mensaje con emoji") << "txtMensajeCorreo" << "Gracias\n😀" << fuera.arg("Mensaje", "😀");
    QTest::newRow("contraseña de la llave") << "txtPrivateKey" << "clave€ł" << fuera.arg("Clave Privada", "ł");
    QTest::newRow("contraseña del correo") << "txtEmailPass" << "Łódź" << fuera.arg("Contrasenia", "Łź");
    QTest::newRow("carpeta en cirílico") << "txtDirFacturas" << "/datos/Документы/"
                                         << fuera.arg("Carpeta donde se almacenan las facturas", "Документы");
    QTest::newRow("negocio en dos renglones") << "txtEmisorCorreo" << "TIENDA\nCENTRO" << salto.arg("Nombre del Negocio");
    QTest::newRow("servidor con retorno") << "txtServerName" << "smtp.x\r" << salto.arg("Servidor de Salida");
  }
  void textosQueNoSeGuardan() {
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    ejecuta(QStringLiteral("UPDATE empresa SET nombre = 'ANTES'"));
    abre();
    escribe(w_->txtNombreEmp, QStringLiteral("DESPUES"));
    w_->rdgMailServer->button(2)->click();   // "Otro": the server's boxes shown
    QWidget* w = w_->findChild<QWidget*>(caja);
    QVERIFY(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(texto);
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(texto);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList{mensaje});
    QVERIFY(w_->isVisible());
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("ANTES"));
    QVERIFY(!hayClave(QStringLiteral("Empresa"), QStringLiteral("FileKey")));
    QVERIFY(w_->pgcEmpresa->currentWidget()->isAncestorOf(w));
    QCOMPARE(w_->focusWidget(), w);
  }

  // The mail checks: the message, nothing stored, the window open.
  void validaCorreo_data() {
    QTest::addColumn<int>("proveedor");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("puerto con letras") << 2 << "smtp.x" << "58a" << Empresa::kPuertoIncorrecto;
    QTest::newRow("puerto vacio") << 2 << "smtp.x" << "" << Empresa::kPuertoIncorrecto;
    QTest::newRow("puerto enorme") << 2 << "smtp.x" << "99999999999999" << Empresa::kPuertoIncorrecto;
    QTest::newRow("puerto sobre 65535") << 2 << "smtp.x" << "65536" << Empresa::kPuertoIncorrecto;
    QTest::newRow("puerto cero") << 2 << "smtp.x" << "0" << Empresa::kPuertoIncorrecto;
    QTest::newRow("sin servidor") << 2 << "" << "587" << Empresa::kFaltaServidor;
    QTest::newRow("proveedor con puerto oculto malo") << 0 << "" << "x" << Empresa::kPuertoIncorrecto;
  }
  void validaCorreo() {
    QFETCH(int, proveedor);
    QFETCH(QString, servidor);
    QFETCH(QString, puerto);
    QFETCH(QString, mensaje);
    ejecuta(QStringLiteral("UPDATE empresa SET nombre = 'ANTES'"));
    abre();
    w_->rdgMailServer->button(proveedor)->click();
    escribe(w_->txtNombreEmp, QStringLiteral("DESPUES"));
    w_->txtServerName->setText(servidor);
    w_->txtPort->setText(puerto);
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), QStringList{mensaje});
    QVERIFY(w_->isVisible());
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("ANTES"));
    QVERIFY(!hayClave(QStringLiteral("Empresa"), QStringLiteral("FileKey")));
  }

  // A port config.ini already holds that is no TCP port (stored before ports were checked, or
  // by hand) while a preset provider is chosen: its box is hidden and the preset does not use
  // it, so the company data are saved and the port stays as stored. With "Otro" the box is
  // shown and the port is refused until it is mended.
  void puertoGuardadoFueraDeRango_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<bool>("guarda");
    QTest::newRow("Gmail, puerto 0") << "0" << "0" << true;
    QTest::newRow("Outlook, puerto 70000") << "1" << "70000" << true;
    QTest::newRow("Gmail, puerto negativo") << "0" << "-25" << true;
    QTest::newRow("servidor desconocido, puerto 0") << "7" << "0" << true;
    QTest::newRow("Otro, puerto 0") << "2" << "0" << false;
  }
  void puertoGuardadoFueraDeRango() {
    QFETCH(QString, tipo);
    QFETCH(QString, puerto);
    QFETCH(bool, guarda);
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(QStringLiteral("Correo"), QStringLiteral("TipoMailServer"), tipo);
    f.WriteString(QStringLiteral("Correo"), QStringLiteral("Port"), puerto);
    f.WriteString(QStringLiteral("Correo"), QStringLiteral("ServerName"), QStringLiteral("smtp.tienda.mx"));
    ejecuta(QStringLiteral("UPDATE empresa SET nombre = 'ANTES'"));
    abre();
    QCOMPARE(w_->txtPort->isHidden(), guarda);
    escribe(w_->txtNombreEmp, QStringLiteral("DESPUES"));
    w_->btnGuardar->click();
    QCOMPARE(mensajes(), guarda ? QStringList() : QStringList{Empresa::kPuertoIncorrecto});
    QCOMPARE(w_->isVisible(), !guarda);
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), guarda ? QStringLiteral("DESPUES") : QStringLiteral("ANTES"));
    QCOMPARE(f.ReadString(QStringLiteral("Correo"), QStringLiteral("Port"), QString()), puerto);
    QCOMPARE(hayClave(QStringLiteral("Empresa"), QStringLiteral("FileKey")), guarda);
  }

  // The logo message: 0 for a logo set, 1 for one removed, none when untouched.
  void logo_data() {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("lParam");   // -1: no message
    QTest::newRow("puesto") << "" << "/logos/tienda.jpg" << 0;
    QTest::newRow("quitado") << "/logos/tienda.jpg" << "" << 1;
    QTest::newRow("sin tocar") << "/logos/tienda.jpg" << "/logos/tienda.jpg" << -1;
  }
  void logo() {
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(int, lParam);
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Empresa"), QStringLiteral("FacturaLogo"), antes);
    abre();
    w_->txtLogo->setText(despues);
    Mensajero m;
    qApp->installEventFilter(&m);
    w_->btnGuardar->click();
    QCoreApplication::sendPostedEvents(qApp, Mensajes::TMensaje::Tipo());
    qApp->removeEventFilter(&m);
    QList<QPair<int, qintptr>> esperados;
    if (lParam >= 0) esperados << qMakePair(int(Mensajes::WM_PINTALOGO), qintptr(lParam));
    esperados << qMakePair(int(Mensajes::WM_ACTUALIZATITULO), qintptr(0));
    QCOMPARE(m.vistos, esperados);
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Empresa"), QStringLiteral("FacturaLogo"), QStringLiteral("?")),
             despues);
  }

  // The menu command: after the main window has handled the caption message, the caption is
  // the one the command sets.
  void tituloDelMenu() {
    Modulos::TRegistro registro;
    RegistroConfiguracion::Registra(registro);
    const Modulos::TComando* comando = registro.Busca(QStringLiteral("mnuEmpresa"));
    QVERIFY(comando);
    struct Principal : QWidget {
      bool event(QEvent* e) override { return QWidget::event(e); }
    } principal;
    // Stands for the main window's handling of 1975.
    struct Titulo : QObject {
      QWidget* w;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (o == QCoreApplication::instance() && e->type() == Mensajes::TMensaje::Tipo() &&
            static_cast<Mensajes::TMensaje*>(e)->Msg == Mensajes::WM_ACTUALIZATITULO)
          w->setWindowTitle(QStringLiteral("Tolvar Punto de Ventas - otra cosa"));
        return false;
      }
    } titulo;
    titulo.w = &principal;
    qApp->installEventFilter(&titulo);
    testenv::AnfitrionDialogos anfitrion(&principal);
    DialogTester::queueModal([this](QDialog& d) {
      auto& w = static_cast<TfrmEmpresa&>(d);
      escribe(w.txtNombreEmp, QStringLiteral("ABARROTES LUPITA"));
      w.btnGuardar->click();
    });
    (*comando)(anfitrion);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&titulo);
    QCOMPARE(principal.windowTitle(), QStringLiteral("Ventas - ABARROTES LUPITA"));
  }

  // The invoices folder longer than 230 characters: warned, kept.
  void carpetaLarga() {
    abre();
    w_->txtDirFacturas->setText(QStringLiteral("/") + QString(230, QLatin1Char('a')) + QStringLiteral("/"));
    w_->VerificaDirFacturas();
    QCOMPARE(mensajes(), QStringList{Empresa::kUbicacionLarga});
    w_->btnGuardar->click();
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Empresa"), QStringLiteral("DirFacturas"), QString()).size(), 232);
  }

  // The three files for cancellation, read back; a wrong password writes none.
  void archivosCancelacion_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("contraseña correcta") << "clave-sat 12";
    QTest::newRow("contraseña incorrecta") << "otra";
  }
  void archivosCancelacion() {
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString cer = dir.filePath(QStringLiteral("csd prueba.cer"));
    const QString key = dir.filePath(QStringLiteral("csd prueba.key"));
    CreaCertificado(cer, key, QByteArrayLiteral("clave-sat 12"));
    // A key file already there, readable by all (an earlier conversion).
    {
      QFile viejo(key + ".Pem");
      QVERIFY(viejo.open(QIODevice::WriteOnly));
      viejo.write("viejo");
    }
    QVERIFY(QFile::setPermissions(key + ".Pem", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    abre();
    w_->txtFileCer->setText(cer);
    w_->txtFileKey->setText(key);
    w_->txtPrivateKey->setText(password);
    w_->btnGeneratePemFiles->click();
    const bool correcta = password == QLatin1String("clave-sat 12");
    if (!correcta) {
      QCOMPARE(mensajes().size(), 1);
      QVERIFY(mensajes().first().startsWith(QStringLiteral("ELlavePrivada Se provoco la excepción : ")));
      for (const QString& f : {cer + ".Pem", key + ".enc"}) QVERIFY2(!QFile::exists(f), qPrintable(f));
      return;
    }
    QCOMPARE(mensajes(), QStringList{Empresa::kArchivosGenerados});
    // The decrypted key and the enciphered one are the owner's only.
    for (const QString& f : {key + ".Pem", key + ".enc"})
      QVERIFY2(QFile::permissions(f) == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
               qPrintable(f + QStringLiteral(" %1").arg(int(QFile::permissions(f)), 0, 16)));
    // The certificate file: the public key, then the certificate.
    BIO* b = BIO_new_file((cer + ".Pem").toLocal8Bit().constData(), "rb");
    QVERIFY(b);
    EVP_PKEY* publica = PEM_read_bio_PUBKEY(b, nullptr, nullptr, nullptr);
    X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    QVERIFY(publica && x);
    // The decrypted key matches the certificate.
    EVP_PKEY* llave = LeeLlave(key + ".Pem", QByteArray());
    QVERIFY(llave);
    QCOMPARE(X509_check_private_key(x, llave), 1);
    QCOMPARE(EVP_PKEY_eq(publica, llave), 1);
    // The enciphered key: traditional PEM under DES-EDE3-CBC, opened by the pass phrase only.
    QFile enc(key + ".enc");
    QVERIFY(enc.open(QIODevice::ReadOnly));
    const QByteArray texto = enc.readAll();
    QVERIFY(texto.contains("BEGIN RSA PRIVATE KEY"));
    QVERIFY(texto.contains("DEK-Info: DES-EDE3-CBC"));
    QVERIFY(!LeeLlave(key + ".enc", QByteArrayLiteral("no es la frase")));
    EVP_PKEY* cifrada = LeeLlave(key + ".enc", Empresa::FraseCancelacion().toUtf8());
    QVERIFY(cifrada);
    QCOMPARE(EVP_PKEY_eq(cifrada, llave), 1);
    QCOMPARE(Empresa::FraseCancelacion().size(), 16);
    EVP_PKEY_free(cifrada);
    EVP_PKEY_free(llave);
    EVP_PKEY_free(publica);
    X509_free(x);
  }

  // A file that cannot be turned into the cancellation files is told at once, and the files an
  // earlier conversion left stay as they were (never one new beside one old): a key whose .enc
  // cannot be written, a chosen "file" that is a pipe or a folder, one far too big to be a
  // certificate or a key.
  void archivoQueNoSirve_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");   // the message holds it
    QTest::newRow(".enc no se puede escribir") << "enc" << ".key.enc";
    QTest::newRow("llave que es una tubería") << "tuberia llave" << "no es un archivo";
    QTest::newRow("certificado que es una tubería") << "tuberia cer" << "no es un archivo";
    QTest::newRow("llave que es una carpeta") << "carpeta" << "no es un archivo";
    QTest::newRow("certificado enorme") << "enorme" << "demasiado grande";
  }
  void archivoQueNoSirve() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    QString cer = dir.filePath(QStringLiteral("csd prueba.cer"));
    QString key = dir.filePath(QStringLiteral("csd prueba.key"));
    CreaCertificado(cer, key, QByteArrayLiteral("clave-sat 12"));
    // What an earlier conversion left.
    for (const QString& f : {key + ".Pem", cer + ".Pem"}) {
      QFile viejo(f);
      QVERIFY(viejo.open(QIODevice::WriteOnly));
      viejo.write("viejo");
    }
    if (caso == QLatin1String("enc")) QVERIFY(QDir().mkpath(key + ".enc"));
    const QString tuberia = dir.filePath(QStringLiteral("tuberia"));
    if (caso.startsWith(QLatin1String("tuberia"))) {
      QCOMPARE(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
      (caso == QLatin1String("tuberia llave") ? key : cer) = tuberia;
    }
    if (caso == QLatin1String("carpeta")) key = dir.path();
    if (caso == QLatin1String("enorme")) QVERIFY(QFile::resize(cer, qint64(64) << 20));
    // A reader stuck on the pipe is let go after a while, so the test ends either way.
    std::atomic<bool> listo{false};
    std::thread suelta([&] {
      for (int i = 0; i < 200 && !listo; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!listo && QFileInfo(tuberia).exists()) {
        const int fd = ::open(QFile::encodeName(tuberia).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    });
    abre();
    w_->txtFileCer->setText(cer);
    w_->txtFileKey->setText(key);
    w_->txtPrivateKey->setText(QStringLiteral("clave-sat 12"));
    QElapsedTimer reloj;
    reloj.start();
    w_->btnGeneratePemFiles->click();
    const qint64 tardo = reloj.elapsed();
    listo = true;
    suelta.join();
    QVERIFY2(tardo < 5000, qPrintable(QString::number(tardo)));
    QCOMPARE(mensajes().size(), 1);
    QVERIFY2(mensajes().first().contains(motivo), qPrintable(mensajes().first()));
    // The key is converted first: a bad certificate leaves the key's new files, made from a
    // good key, and the certificate's old one.
    QStringList intactos{dir.filePath(QStringLiteral("csd prueba.cer.Pem"))};
    if (caso != QLatin1String("tuberia cer") && caso != QLatin1String("enorme"))
      intactos << dir.filePath(QStringLiteral("csd prueba.key.Pem"));
    for (const QString& f : intactos) {
      QFile viejo(f);
      QVERIFY(viejo.open(QIODevice::ReadOnly));
      QCOMPARE(viejo.readAll(), QByteArray("viejo"));
    }
  }
};

TOLVAR_TEST_MAIN(tst_Empresa)

#include "tst_Empresa.moc"
