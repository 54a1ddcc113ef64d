// edx/edx_classes.cpp — the EDX name tables and the class model.
#include "edx/edx_classes.hpp"

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <limits>

#include "core/cps.hpp"
#include "edx/edx_errors.hpp"

namespace vexil::edx {
namespace {

std::vector<std::string> edx_names;      // [code - 1], trimmed; "" for the empty slots
std::vector<std::string> edx_var_names;  // [code - 1], trimmed; "" when none
std::vector<EdxClass> classes;
int max_no_classes = 0;

void edx_names_table_init() {
  static const char* const names[edx_names_count] = {
      " ", "Unit", "Hz", "Frequency", "s", "Time", "X", "Y", "Z", "m", "deg",
      "Theta", "Phi", "Azimuth", "Elevation", "Alpha", "Epsilon", "Distance", "Distance:R", "Distance:Rho",
      "U", "V", "Kx", "Ky", "Kz", "Rad/m",
      "ScanRange", "ScanRange:ThetaPhi", "ScanRange:UV", "ScanRange:AzimuthElevation",
      "ScanRange:ElevationAzimuth", "ScanRange:XYZ", "ScanRange:PhiZRho", "ScanRange:ThetaPhiR",
      "ScanRange:AzimuthElevationR", "ScanRange:ElevationAzimuthR", "ScanRange:UVR", "ScanRange:Spectral",
      "BeamPointing", "BeamPointing:PhiZ", "BeamPointing:ThetaPhi", "BeamPointing:AzimuthElevation",
      "BeamPointing:ElevationAzimuth", "BeamPointing:UV", "BeamPointing:Spectral", "Unit_1", "Unit_2", "Unit_3",
      "ProjectionComponents", "ProjectionComponents:Cartesian", "ProjectionComponents:Cylindrical",
      "ProjectionComponents:Spherical", "ProjectionComponents:Ludwig3", "ProjectionComponents:Ludwig2A",
      "ProjectionComponents:Ludwig2B", "ProjectionComponents:Circular", "ProjectionComponents:Elliptical",
      "Rho", "R", "X1", "X2", "RHCP", "LHCP", "Co", "Cx", "PhaseReferencePoint", "PowerReference",
      "Radiated", "Accepted", "MatchedLine", "Available", "W", "TiltAngle", "EllipticityAngle", "ReferenceAxis",
      "EllipticalPolarizationParameters", "SpaceTypeAxis", "Wavenumber", "TimeDependency", "+j \\omega t",
      "TimeTypeAxis", "Space",
      "Field", "Field:Near", "Field:Far", "FieldComponents:E", "FieldComponents:H", "ScanRange:PhiThetaR",
      "ScanRange:PhiRhoZ", "ScanRange:RhoPhiZ", "ScanRange:ZPhiRho", "BeamPointing:PhiRho", "BeamPointing:RhoPhi",
      "BeamPointing:PhiTheta", "BeamPointing:ZPhi", "FieldComponents", "Field:RadiationPattern",
      "Field:Directivity", "Field:Gain", "Field:RelativeGain", "Field:RadiationIntensity",
      "", "Field:RealisedGain", "Field:AxialRatio", "RelativeGainNormalisationOffset",
      "", "", "", "", "", "", "", "", "", "", "", "", "",
      "\\theta", "\\rho", "\\phi", "\\alpha", "\\epsilon", "x", "y", "z", "r", "x1", "x2", "Az", "El", "E_and_H",
      "ProjectionComponents:2D", "ProjectionComponents:3D", "theta", "phi", "u", "v", "alpha", "epsilon", "rho",
      "ScanRange:2D:Spherical", "ScanRange:2D:AzimuthElevation", "ScanRange:2D:ElevationAzimuth",
      "ScanRange:2D:UV", "ScanRange:2D:CartesianWavenumber", "ScanRange:3D:Cartesian",
      "ScanRange:3D:Cylindrical", "ScanRange:3D:Spherical", "ScanRange:3D:AzimuthElevation",
      "ScanRange:3D:ElevationAzimuth", "ScanRange:3D:UV", "ScanRange:3D:CartesianWavenumber",
      "ScanRange:3D:KalmoElevationAzimuth", "ScanRange:3D:KalmoElevationAndAzimuth",
      "ScanRange:3D:KalmoAzimuthElevation", "ScanRange:2D:KalmoElevationAzimuth",
      "ScanRange:2D:KalmoElevationAndAzimuth", "ScanRange:2D:KalmoAzimuthElevation", "CartesianProduct",
      "ListOfTuples"};
  edx_names.assign(names, names + edx_names_count);
}

void edx_var_names_table_init() {
  edx_var_names.assign(edx_names_count, "");
  auto set = [](int code, const char* name) { edx_var_names[static_cast<std::size_t>(code - 1)] = name; };
  auto range = [&](int first, int last, const char* name) {
    for (int c = first; c <= last; ++c) set(c, name);
  };
  const std::pair<int, const char*> single[] = {
      {4, "Frequency"}, {6, "Time"}, {7, "X"}, {8, "Y"}, {9, "Z"}, {12, "Theta"}, {13, "Phi"},
      {14, "Azimuth"}, {15, "Elevation"}, {16, "Alpha"}, {17, "Epsilon"}, {19, "R"}, {20, "Rho"},
      {21, "U"}, {22, "V"}, {23, "Kx"}, {24, "Ky"}, {25, "Kz"}, {58, "Rho"}, {59, "R"}, {60, "X1"},
      {61, "X2"}, {62, "RHCP"}, {63, "LHCP"}, {64, "Co"}, {65, "Cx"}, {66, "PhaseReference"},
      {67, "PowerNormalisation"}, {76, "EllipticalPolarizationParameters"}, {84, "Field"}, {85, "Field"},
      {86, "E"}, {87, "H"}, {97, "RadiationPattern"}, {98, "Directivity"}, {99, "Gain"},
      {100, "RelativeGain"}, {101, "RadiationIntensity"}, {103, "RealisedGain"}, {104, "AxialRatio"},
      {105, "Beam_Theta"}, {106, "Beam_Phi"}, {107, "Beam_Azimuth"}, {108, "Beam_Elevation"},
      {109, "Beam_Alpha"}, {110, "Beam_Epsilon"}, {111, "Beam_U"}, {112, "Beam_V"}, {113, "Beam_Kx"},
      {114, "Beam_Ky"}, {115, "Beam_Kz"}, {116, "Beam_X"}, {117, "Beam_Y"}, {118, "Beam_Z"}, {124, "x"},
      {125, "y"}, {126, "z"}, {127, "r"}, {133, "ProjectionComponents:2D"}, {134, "ProjectionComponents:3D"},
      {135, "theta"}, {136, "phi"}, {137, "u"}, {138, "v"}, {139, "alpha"}, {140, "epsilon"}, {141, "rho"}};
  for (const auto& [code, name] : single) set(code, name);
  range(28, 31, "ScanRange_2D");
  range(32, 38, "ScanRange_3D");
  range(40, 45, "BeamPointing");
  range(50, 57, "ProjectionComponents");
  range(88, 91, "ScanRange_3D");
  range(92, 95, "BeamPointing");
}

// Position (0-based) of the first record whose code or synonym is code, else -1.
int find_index(int code) {
  for (std::size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].code == code) return static_cast<int>(i);
    for (int s : classes[i].synonyms)
      if (s == code) return static_cast<int>(i);
  }
  return -1;
}

int canonical(int code) {
  const int i = find_index(code);
  return i < 0 ? code : classes[static_cast<std::size_t>(i)].code;
}

EdxComponent comp(int name, int type, int dim, std::optional<double> lo = {}, std::optional<double> hi = {},
                  bool optional = false) {
  EdxComponent c;
  c.name = name;
  c.type_id = type;
  c.dimension = dim;
  c.lower = lo;
  c.upper = hi;
  c.optional = optional;
  return c;
}

std::string i3(int v) {
  char buf[16];
  if (v > 999 || v < -99) return "***";
  std::snprintf(buf, sizeof buf, "%3d", v);
  return buf;
}

}  // namespace

std::string edx_name(int code) {
  if (code < 1 || code > edx_names_count || edx_names.empty()) return "";
  return edx_names[static_cast<std::size_t>(code - 1)];
}

std::string edx_var_name(int code) {
  if (code < 1 || code > edx_names_count || edx_var_names.empty()) return "";
  return edx_var_names[static_cast<std::size_t>(code - 1)];
}

void edx_class_new(const EdxClassSpec& spec) {
  if (find_index(spec.code) >= 0) return;
  if (max_no_classes == 0) {
    classes.reserve(20);
    max_no_classes = 20;
  }
  if (static_cast<int>(classes.size()) >= max_no_classes) {
    max_no_classes += 20;
    classes.reserve(static_cast<std::size_t>(max_no_classes));
  }
  EdxClass c;
  c.code = spec.code;
  c.attr_names = spec.attr_names;
  c.attr_values = spec.attr_values;
  c.no_domains = spec.no_domains;
  c.components = spec.components;
  c.legal.assign(spec.components.size(), {});
  c.ref_classes = spec.ref_classes;
  c.ref_optional.assign(spec.ref_classes.size(), false);
  for (std::size_t i = 0; i < spec.ref_optional.size() && i < c.ref_optional.size(); ++i)
    c.ref_optional[i] = spec.ref_optional[i];
  if (spec.n_fixed && *spec.n_fixed > 0) {
    if (static_cast<int>(spec.fixed_values.size()) < *spec.n_fixed) return;
    c.fixed_values.assign(spec.fixed_values.begin(), spec.fixed_values.begin() + *spec.n_fixed);
  }
  c.synonyms = spec.synonyms;
  classes.push_back(std::move(c));
  if (spec.not_a_sub_class) return;
  const std::string name = edx_name(spec.code);
  const std::size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon < 1) return;
  const int parent = edx_names_index(name.substr(0, colon));
  if (edx_register_sub_class(parent, spec.code) != 0)
    edivarutilerrbufadd("Can't register sub-class " + name);
}

int edx_register_sub_class(int parent, int sub) {
  const int i = find_index(parent);
  if (i < 0) return -1;
  EdxClass& c = classes[static_cast<std::size_t>(i)];
  if (static_cast<int>(c.subclasses.size()) < EdxClass::subclass_room) c.subclasses.push_back(sub);
  return 0;
}

int edx_class_find(int code, int& position) {
  const int i = find_index(code);
  position = i + 1;
  return i < 0 ? -1 : 0;
}

bool edx_is_subclass(int code, int parent, bool marker) {
  const int i = find_index(parent);
  if (i < 0) return false;
  if (marker && code == parent) return true;
  const int k = canonical(code);
  for (int s : classes[static_cast<std::size_t>(i)].subclasses)
    if (s == k) return true;
  return false;
}

int edx_class_find_attribute(int code, int attribute, int& value) {
  value = 0;
  for (int k = code;;) {
    const int i = find_index(k);
    if (i < 0) return -1;
    const EdxClass& c = classes[static_cast<std::size_t>(i)];
    for (std::size_t a = 0; a < c.attr_names.size(); ++a)
      if (c.attr_names[a] == attribute) {
        value = c.attr_values[a];
        return 0;
      }
    const std::string name = edx_name(k);
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return -1;
    k = edx_names_index(name.substr(0, colon));
    if (k == 0) return -1;
  }
}

bool is_scan_class(int code) {
  if (edx_is_subclass(code, 18)) return true;
  static const int axes[] = {7,   8,   9,   12,  13,  14,  15,  16,  17,  21,  22,  23,  24,
                             25,  59,  124, 125, 126, 127, 135, 136, 137, 138, 139, 140, 141};
  for (int a : axes)
    if (a == code) return true;
  return false;
}

int edx_names_get(int code, std::string& name) {
  if (code > edx_names_count) {
    name.clear();
    return -1;
  }
  name = edx_name(code);
  return 0;
}

int edx_names_index(const std::string& name) {
  const std::string wanted = core::trim_right(name);
  for (int c = 1; c <= static_cast<int>(edx_names.size()); ++c) {
    const std::string& n = edx_names[static_cast<std::size_t>(c - 1)];
    if (n.empty()) continue;  // the empty slots match nothing
    if (core::trim_right(n) == wanted) return c;
  }
  return 0;
}

int edx_load_classes() {
  if (!classes.empty()) return 0;
  edx_names_table_init();
  edx_var_names_table_init();
  const double lowest = std::numeric_limits<double>::lowest();
  const double largest = std::numeric_limits<double>::max();
  const double tiny = DBL_MIN;
  auto axis = [&](int code, int type = 8, std::optional<double> lo = {}, std::optional<double> hi = {}) {
    EdxClassSpec s;
    s.code = code;
    s.components = {comp(1, type, 1, lo, hi)};
    edx_class_new(s);
  };
  auto plain = [](int code) {
    EdxClassSpec s;
    s.code = code;
    edx_class_new(s);
  };
  auto scan = [](int code, std::vector<int> refs, std::vector<int> synonyms) {
    EdxClassSpec s;
    s.code = code;
    s.ref_classes = std::move(refs);
    s.synonyms = std::move(synonyms);
    edx_class_new(s);
  };
  auto named = [](int code, std::vector<int> names, int type, int dim, std::vector<bool> optional = {},
                  std::optional<double> lo = {}) {
    EdxClassSpec s;
    s.code = code;
    for (std::size_t i = 0; i < names.size(); ++i)
      s.components.push_back(comp(names[i], type, dim, lo, {}, i < optional.size() && optional[i]));
    edx_class_new(s);
  };
  for (int code : {4, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17}) axis(code, 8, lowest, largest);
  axis(18, 8, tiny, largest);
  plain(19);
  plain(20);
  axis(59);
  axis(21, 8, -1.0, 1.0);
  axis(22, 8, -1.0, 1.0);
  for (int code : {23, 24, 25}) axis(code, 10);
  plain(27);
  scan(28, {12, 13}, {142});
  scan(29, {21, 22}, {145});
  scan(30, {14, 15}, {143});
  scan(31, {16, 17}, {144});
  scan(32, {7, 8, 9}, {147});
  scan(33, {13, 9, 20}, {148});
  scan(34, {12, 13, 19}, {149});
  scan(35, {14, 15, 19}, {150});
  scan(36, {16, 17, 19}, {151});
  scan(37, {21, 22, 19}, {152});
  scan(38, {23, 24, 25}, {153});
  scan(88, {13, 12, 59}, {});
  scan(89, {13, 58, 9}, {});
  scan(90, {58, 13, 9}, {});
  scan(91, {9, 13, 58}, {});
  plain(39);
  named(40, {13, 9}, 8, 1);
  named(41, {12, 13}, 8, 1);
  named(42, {14, 15}, 8, 1);
  named(43, {16, 17}, 8, 1);
  named(92, {13, 58}, 8, 1);
  named(93, {58, 13}, 8, 1);
  named(94, {13, 12}, 8, 1);
  named(95, {9, 13}, 8, 1);
  named(44, {21, 22}, 8, 1);
  named(45, {23, 24, 25}, 10, 1);
  named(49, {1}, 3, 1);
  const std::pair<int, std::vector<int>> projections[] = {
      {50, {124, 125, 126}}, {51, {121, 126, 120}}, {52, {119, 121, 127}}, {53, {128, 129, 127}},
      {54, {130, 131, 59}},  {55, {122, 123, 127}}, {56, {62, 63, 127}},   {57, {64, 65, 127}}};
  for (const auto& [code, fixed] : projections) {
    EdxClassSpec s;
    s.code = code;
    s.n_fixed = 3;
    s.fixed_values = fixed;
    edx_class_new(s);
  }
  named(66, {7, 8, 9}, 8, 0);
  named(67, {68, 69, 70, 71}, 8, 0, {true, true, true, true}, tiny);
  {
    EdxClassSpec s;
    s.code = 76;
    s.components = {comp(73, 8, 0), comp(74, 8, 0), comp(75, 3, 0)};
    edx_class_new(s);
  }
  named(105, {1}, 8, 0);
  {
    EdxClassSpec s;
    s.code = 83;
    s.ref_classes = {4, 27, 39, 49, 67};
    s.ref_optional = {false, false, true, false, true};
    s.attr_names = {77, 79, 81};
    s.attr_values = {82, 80, 4};
    edx_class_new(s);
  }
  scan(85, {97}, {});
  for (int code : {97, 98, 99, 100, 101, 103, 104}) {
    EdxClassSpec s;
    s.code = code;
    s.no_domains = 5;
    s.components = {comp(1, code == 97 ? 10 : 8, 5)};
    s.not_a_sub_class = true;
    edx_class_new(s);
  }
  {
    EdxClassSpec s;
    s.code = 84;
    s.ref_classes = {66, 86, 87};
    s.ref_optional = {true, true, true};
    edx_class_new(s);
  }
  {
    EdxClassSpec s;
    s.code = 96;
    s.no_domains = 6;
    s.components = {comp(1, 10, 6)};
    edx_class_new(s);
  }
  plain(86);
  plain(87);
  if (edx_debug) edx_write_classes();
  return 0;
}

int edx_write_classes() {
  std::ofstream out("EDX_CLASSES.TXT", std::ios::trunc);
  if (!out) return 1;
  for (const EdxClass& c : classes) {
    out << "Class: " << edx_name(c.code) << '\n';
    out << "No. subclasses :" << i3(static_cast<int>(c.subclasses.size())) << '\n';
    for (int s : c.subclasses) out << "   " << edx_name(s) << '\n';
    out << "No. attributes :" << i3(static_cast<int>(c.attr_names.size())) << '\n';
    for (std::size_t a = 0; a < c.attr_names.size(); ++a)
      out << edx_name(c.attr_names[a]) << " Value: " << edx_name(c.attr_values[a]) << '\n';
    out << "No. domains    :" << i3(c.no_domains) << '\n';
    out << "No. components :" << i3(static_cast<int>(c.components.size())) << '\n';
    for (const EdxComponent& k : c.components) {
      out << (k.name == 1 ? std::string("(No component name)") : edx_name(k.name)) << '\n';
      out << "   EDI type : " << i3(k.type_id) << '\n';
      out << "   Dimension: " << i3(k.dimension) << '\n';
      if (k.n_legal >= 1) out << "   No. legal: " << i3(k.n_legal) << '\n';
      if (k.optional) out << "(Optional)" << '\n';
    }
    out << "No. references :" << i3(static_cast<int>(c.ref_classes.size())) << '\n';
    for (std::size_t r = 0; r < c.ref_classes.size(); ++r) {
      out << "To " << edx_name(c.ref_classes[r]) << '\n';
      if (c.ref_optional[r]) out << "(Optional)" << '\n';
    }
    if (!c.fixed_values.empty()) {
      out << "Fixed values :" << i3(static_cast<int>(c.fixed_values.size())) << '\n';
      for (int v : c.fixed_values) out << edx_name(v) << '\n';
    }
    out << std::string(41, '=') << '\n';
  }
  return out ? 0 : 1;
}

const EdxClass& edx_class_at(int position) { return classes.at(static_cast<std::size_t>(position - 1)); }
int edx_class_count() { return static_cast<int>(classes.size()); }
int edx_class_room() { return max_no_classes; }

}  // namespace vexil::edx
