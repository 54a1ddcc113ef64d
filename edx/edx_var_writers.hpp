// edx/edx_var_writers.hpp — EDX variables of a class of the class model: the
// name makers (proposed name + "_" + the class's default variable name, with
// a two-digit counter when the name is taken), the class-variable writer
// (unique name, shape, class, the attributes and components the class and its
// ancestors carry) and the typed writers that fill such a variable with an
// axis, vectors, texts, a double-complex box or references.
// Results: 0 success, -1 failure with one line in the EDX error buffer
// (-2 from the name makers for a name over 131 characters).
// Thread contract: main-thread only; the class model must be loaded.
#pragma once
#include <complex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexil::edx {

struct EdxComponentDecl {
  int name = 1;       // EDX code of the component name (1: unnamed)
  int type_id = 0;
  int required = 1;   // 1 required, 0 optional
};

int ediutilvarmakename(const std::string& proposed, const std::string& class_name, std::string& var_name,
                       bool counter = false);
int ediutilvarmakenameoriginal(const std::string& proposed, const std::string& default_name,
                               std::string& var_name, bool counter = false);
int ediutilvarmakeuniquename(int d, const std::string& proposed, const std::string& class_name,
                             std::string& var_name);
// Appends the attributes (name code, value code) and components of the class
// and of the ancestors it is a registered sub-class of, ancestors first.
void edx_class_var_put_basic_ac(int code, std::vector<std::pair<int, int>>& attributes,
                                std::vector<EdxComponentDecl>& components);
// Creates a variable of class code under a free name made from proposed.
int edx_class_var_put_basic(int d, const std::string& proposed, int code, int rank, const std::vector<int>& sizes,
                            std::string& var_name, const std::optional<int>& n_domains = {},
                            const std::vector<std::string>* domains = nullptr);

int edx_var_put_double_range(int d, const std::string& proposed, int code, int n, double start, double end,
                             std::string& var_name);
// m vectors of c coordinates, coordinate 1 of all vectors first; coordinate k into component k.
int edx_var_put_double_vectors(int d, const std::string& proposed, int code, int c, int m,
                               const std::vector<double>& values, std::string& var_name);
// Texts of a class with fixed values (n of them, default all), else the given ones over (first, count).
int edx_var_put_string_vector(int d, const std::string& proposed, int code, std::string& var_name,
                              const std::optional<int>& n = {}, const std::optional<int>& count = {},
                              const std::optional<int>& first = {},
                              const std::vector<std::string>* texts = nullptr);
int edx_var_put_dcomplex_array(int d, const std::string& proposed, int code, int rank, const std::vector<int>& sizes,
                               const std::vector<int>& counts, const std::vector<int>& firsts,
                               const std::vector<std::complex<double>>& values, std::string& var_name,
                               const std::optional<int>& n_domains = {},
                               const std::vector<std::string>* domains = nullptr);
int edx_var_put_double_vector(int d, const std::string& proposed, int code, int n, int count, int first,
                              const std::vector<double>& values, std::string& var_name);
int edx_var_put_dcomplex_vector(int d, const std::string& proposed, int code, int n, int count, int first,
                                const std::vector<std::complex<double>>& values, std::string& var_name);
int edx_var_put_container(int d, const std::string& proposed, int code, const std::vector<std::string>& refs,
                          int n_refs, std::string& var_name);
// Writes doubles over (first, count) of the existing rank-1 double variable var_name.
int edx_var_update_double_vector(int d, int count, int first, const std::vector<double>& values,
                                 const std::string& var_name);

}  // namespace vexil::edx
