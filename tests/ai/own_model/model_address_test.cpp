#include "ai/own_model/model_address.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/url.h"
#include "support/test_core.h"

namespace zelt::ai {
namespace {

const char* kNotAnAddress = "That is not an address Zelt can use. It starts with http:// or https://";
const char* kWrongScheme = "The address must start with http:// or https://";
const char* kCredentials = "Put the key in the key field, not in the address.";
const char* kQueryOrFragment =
    "The address cannot have ? or # in it. Use the server's base address, usually ending in /v1.";
const char* kPlainHttpKey =
    "Zelt will not send a key over http:// to another computer, where anyone on the network could read it. Use "
    "https://, or leave the key empty.";

std::string outcome(std::string_view text) {
  try {
    return "= " + normalize_base_url(text);
  } catch (const AppError& e) {
    return e.display();
  }
}

TEST(ModelAddressTest, AddressesAreKeptAsWrittenOrRefusedWithTheirSentence) {
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"  http://LocalHost:8080/V1///  ", "= http://LocalHost:8080/V1"},
      {"https://models.example.org/v1", "= https://models.example.org/v1"},
      {"http://[::1]:8080/v1/", "= http://[::1]:8080/v1"},
      {"http://me@localhost:8080/v1", kCredentials},
      {"http://me:secret@localhost:8080/v1", kCredentials},
      {"http://:secret@localhost:8080/v1", kCredentials},
      {"http://localhost:8080/v1?key=x", kQueryOrFragment},
      {"http://localhost:8080/v1#models", kQueryOrFragment},
      {"http://localhost:8080/v1?", kQueryOrFragment},
      {"http://localhost:8080/v1#", kQueryOrFragment},
      {"http://localhost:8080/v1#/", kQueryOrFragment},
      {"ftp://localhost/v1", kWrongScheme},
      {"localhost:8080/v1", kWrongScheme},
      {"example.org/v1", kNotAnAddress},
      {"127.0.0.1:8080/v1", kNotAnAddress},
      {"", kNotAnAddress},
      {"http://exa mple.org/v1", kNotAnAddress},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.out) << c.in;
}

TEST(ModelAddressTest, AKeyGoesOverPlainHttpOnlyToThisComputer) {
  struct Case {
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {"http://localhost:8080/v1", true},
      {"http://LOCALHOST/v1", true},
      {"http://LocalHost:1/v1", true},
      {"http://127.0.0.1:8080/v1", true},
      {"http://127.0.0.2/v1", true},
      {"http://[::1]:8080/v1", true},
      {"http://[::ffff:127.0.0.1]/v1", true},
      {"https://10.0.0.1/v1", true},
      {"https://models.example.org/v1", true},
      {"http://10.0.0.1/v1", false},
      {"http://localhost.localdomain/v1", false},
      {"http://192.168.1.20:11434/v1", false},
      {"http://models.example.org/v1", false},
      {"not an address", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_loopback_address(c.address), c.accepted && std::string_view(c.address).rfind("https", 0) != 0)
        << c.address;
    if (c.accepted) {
      EXPECT_NO_THROW(check_key_transport(c.address, true)) << c.address;
    } else {
      try {
        check_key_transport(c.address, true);
        ADD_FAILURE() << "a key may go to " << c.address;
      } catch (const AppError& e) {
        EXPECT_EQ(e.display(), kPlainHttpKey);
      }
    }
    // Without a key anything may be asked.
    EXPECT_NO_THROW(check_key_transport(c.address, false)) << c.address;
  }
}

TEST(ModelAddressTest, HostLabelsNameTheServerAsTheParserWritesIt) {
  struct Case {
    const char* address;
    const char* label;
  };
  const Case cases[] = {
      {"https://Models.Example.org:443/v1", "models.example.org"},
      {"https://models.example.org:8443/v1", "models.example.org:8443"},
      {"http://localhost:8080/v1", "localhost:8080"},
      {"http://localhost:80/v1", "localhost"},
      {" http://[::1]:11434 ", "[::1]:11434"},
      {"example.org/v1", "the model's server"},
  };
  for (const auto& c : cases) EXPECT_EQ(model_host_label(c.address), c.label) << c.address;
}

}  // namespace
}  // namespace zelt::ai
