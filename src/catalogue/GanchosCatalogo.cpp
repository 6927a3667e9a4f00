/*
 * Holds one function object per hook, empty until filled, and hands each out by reference so that
 * assigning through an accessor installs it.
 */
#include "catalogue/GanchosCatalogo.h"

namespace GanchosCatalogo {

TEtiquetaPrecio& EtiquetaPrecio()
{
  static TEtiquetaPrecio gancho;
  return gancho;
}

TEtiquetasLista& EtiquetasPrecios()
{
  static TEtiquetasLista gancho;
  return gancho;
}

TEtiquetasLista& EtiquetasCodigos()
{
  static TEtiquetasLista gancho;
  return gancho;
}

TPreguntaImpresion& PreguntaImpresion()
{
  static TPreguntaImpresion gancho;
  return gancho;
}

} // namespace GanchosCatalogo
