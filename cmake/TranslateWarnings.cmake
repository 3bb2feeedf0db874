# Warnings are errors in our own code only: third-party headers come in as
# system includes and stay quiet.
function(translate_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
