#include "writer/paf_writer.h"

#include <stdexcept>

namespace trevol::writer {

// Stand-in until the writer lands.
void PafDatabase::write(const std::string&) const { throw std::logic_error("PAF writer not built yet"); }

}  // namespace trevol::writer
