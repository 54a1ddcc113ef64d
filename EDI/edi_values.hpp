// EDI/edi_values.hpp — flat interface: typed values of one component, as a
// single value (rank 0), an index box (first indices and counts, caller
// order, caller dimension 1 fastest) or a selection by domain names (domain 1
// fastest). Checks run: descriptor, variable, component number and rank,
// box and domain names, type; a failure changes and writes nothing.
// Thread contract: main-thread only.
#pragma once

extern "C" {
// Single values (component of full rank 0).
int edi_var_get_int(const int* d, const char* name, const int* c, int* value, int name_len);
// Setters return 0 once the value is stored and mark the folder as modified only then. A component
// number out of range, a rank other than 0 or missing values give -32, another stored type gives
// -30, and a failed variable lookup passes on its own status.
int edi_var_set_int(const int* d, const char* name, const int* c, const int* value, int name_len);
// The result is 0 or 1, and the component must hold bools, not integers.
int edi_var_get_bool(const int* d, const char* name, const int* c, int* value, int name_len);
// Any nonzero value is stored as true.
int edi_var_set_bool(const int* d, const char* name, const int* c, const int* value, int name_len);
// Exactly one character is written, without a terminating null.
int edi_var_get_char(const int* d, const char* name, const int* c, char* value, int name_len);
int edi_var_set_char(const int* d, const char* name, const int* c, const char* value, int name_len);
// The component must hold floats. A double component is refused with -30 and not rounded.
int edi_var_get_real(const int* d, const char* name, const int* c, float* value, int name_len);
int edi_var_set_real(const int* d, const char* name, const int* c, const float* value, int name_len);
int edi_var_get_double(const int* d, const char* name, const int* c, double* value, int name_len);
int edi_var_set_double(const int* d, const char* name, const int* c, const double* value, int name_len);
// Here value points to two floats that receive the real and the imaginary part, in this order.
int edi_var_get_complex(const int* d, const char* name, const int* c, float* value, int name_len);
int edi_var_set_complex(const int* d, const char* name, const int* c, const float* value, int name_len);
// As for edi_var_get_complex, with two doubles and a component of double precision.
int edi_var_get_dcomplex(const int* d, const char* name, const int* c, double* value, int name_len);
int edi_var_set_dcomplex(const int* d, const char* name, const int* c, const double* value, int name_len);
// Returns 1 when the text had to be cut to text_width, so callers should treat only negative
// results as failures.
int edi_var_get_string(const int* d, const char* name, const int* c, char* text, int* text_len, int name_len,
                       int text_width);
// Mind the order of the trailing lengths: that of the name comes first, then that of the text.
int edi_var_set_string(const int* d, const char* name, const int* c, const char* text, int name_len, int text_len);

// Index boxes.
int edi_var_get_ints(const int* d, const char* name, const int* c, const int* rank, const int* first,
                     const int* count, int* values, int name_len);
// The array holds the product of the counts, packed without gaps. For count (4,3) these are 12
// values, and the first 4 run along caller dimension 1. The rank must equal that of the variable,
// and each count must be at least 1.
int edi_var_set_ints(const int* d, const char* name, const int* c, const int* rank, const int* first,
                     const int* count, const int* values, int name_len);
// Each element takes a full int in the caller's array, set to 0 or 1.
int edi_var_get_bools(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, int* values, int name_len);
int edi_var_set_bools(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, const int* values, int name_len);
// One character per element, packed without terminators.
int edi_var_get_chars(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, char* values, int name_len);
int edi_var_set_chars(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, const char* values, int name_len);
int edi_var_get_reals(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, float* values, int name_len);
int edi_var_set_reals(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, const float* values, int name_len);
int edi_var_get_doubles(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, double* values, int name_len);
int edi_var_set_doubles(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, const double* values, int name_len);
// The array needs two floats per element, real part first: a box of 6 elements fills 12 floats.
int edi_var_get_complexes(const int* d, const char* name, const int* c, const int* rank, const int* first,
                          const int* count, float* values, int name_len);
int edi_var_set_complexes(const int* d, const char* name, const int* c, const int* rank, const int* first,
                          const int* count, const float* values, int name_len);
// Two doubles per element, laid out as in edi_var_get_complexes.
int edi_var_get_dcomplexes(const int* d, const char* name, const int* c, const int* rank, const int* first,
                           const int* count, double* values, int name_len);
int edi_var_set_dcomplexes(const int* d, const char* name, const int* c, const int* rank, const int* first,
                           const int* count, const double* values, int name_len);
// Each element gets a slot of text_width characters in texts and an entry in text_lens. The result
// is 1 if at least one text was cut, and longest_cut is reset to 0 before the first text goes out.
int edi_var_get_strings(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, char* texts, int* text_lens, int* longest_cut, int name_len,
                        int text_width);
// Here text_lens is input: entry i tells how much of slot i belongs to the text.
int edi_var_set_strings(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, const char* texts, const int* text_lens, int name_len, int text_width);

// Selections by domain names (exactly domain_lens[k] characters of slot k).
#define EDI_DOMAIN_ARGS                                                                            \
  const int *d, const char *name, const int *c, const int *n_domains, const char *domains,        \
      const int *domain_lens, const int *first, const int *count
// n_domains must equal the variable's rank, and each dimension must be named once; an unknown or
// repeated name gives -12. Entry k of first and count belongs to the k-th listed domain, not to
// the variable's own k-th dimension. Listing the domains in another order therefore transposes the
// values.
int edi_var_get_domain_ints(EDI_DOMAIN_ARGS, int* values, int name_len, int domain_width);
// Values are read in the order of the list, so a get and a set with the same arguments match
// element by element.
int edi_var_set_domain_ints(EDI_DOMAIN_ARGS, const int* values, int name_len, int domain_width);
int edi_var_get_domain_bools(EDI_DOMAIN_ARGS, int* values, int name_len, int domain_width);
int edi_var_set_domain_bools(EDI_DOMAIN_ARGS, const int* values, int name_len, int domain_width);
int edi_var_get_domain_chars(EDI_DOMAIN_ARGS, char* values, int name_len, int domain_width);
int edi_var_set_domain_chars(EDI_DOMAIN_ARGS, const char* values, int name_len, int domain_width);
int edi_var_get_domain_reals(EDI_DOMAIN_ARGS, float* values, int name_len, int domain_width);
int edi_var_set_domain_reals(EDI_DOMAIN_ARGS, const float* values, int name_len, int domain_width);
int edi_var_get_domain_doubles(EDI_DOMAIN_ARGS, double* values, int name_len, int domain_width);
int edi_var_set_domain_doubles(EDI_DOMAIN_ARGS, const double* values, int name_len, int domain_width);
// Two floats per selected element, as in the index boxes.
int edi_var_get_domain_complexes(EDI_DOMAIN_ARGS, float* values, int name_len, int domain_width);
int edi_var_set_domain_complexes(EDI_DOMAIN_ARGS, const float* values, int name_len, int domain_width);
int edi_var_get_domain_dcomplexes(EDI_DOMAIN_ARGS, double* values, int name_len, int domain_width);
int edi_var_set_domain_dcomplexes(EDI_DOMAIN_ARGS, const double* values, int name_len, int domain_width);
// Two widths are passed: domain_width is the slot size of the names in domains, text_width that of
// the texts. Swapping them would shift every slot after the first.
int edi_var_get_domain_strings(EDI_DOMAIN_ARGS, char* texts, int* text_lens, int* longest_cut, int name_len,
                               int domain_width, int text_width);
int edi_var_set_domain_strings(EDI_DOMAIN_ARGS, const char* texts, const int* text_lens, int name_len,
                               int domain_width, int text_width);
#undef EDI_DOMAIN_ARGS
}
