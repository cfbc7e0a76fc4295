// std::_Facet_Register: the standard library hands every facet it creates
// on first use to the module that asked for it, which frees the facets when
// it shuts down. The library calls it under its locale lock.
#include <locale>
#include <stdlib.h>

namespace {
struct CFacetNode {
  CFacetNode* Next;
  std::_Facet_base* Facet;
};

CFacetNode* RegisteredFacets = nullptr;

void __cdecl FreeRegisteredFacets() {
  while (CFacetNode* node = RegisteredFacets) {
    RegisteredFacets = node->Next;
    delete node->Facet->_Decref();
    delete node;
  }
}
}  // namespace

namespace std {
void __cdecl _Facet_Register(_Facet_base* facet) {
  if (RegisteredFacets == nullptr) atexit(FreeRegisteredFacets);
  RegisteredFacets = new CFacetNode{RegisteredFacets, facet};
}
}  // namespace std
