# fish completion for dexorin-cli: commands, options, catalog files and tree paths of the catalog
# named on the command line.

set -l __dexorin_cli_commands new info protect unprotect save-as ls tree export scan search report group rename rm mv bookmark sync show comment library dupes verify

function __dexorin_cli_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l cmd
    set -l sub
    set -l catalog
    set -l skip 0
    for word in $tokens[2..-1]
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $word
            case --password-fd --new-password-fd -o --output --template --in --to --name --sort --query -g --group --format --size --date --comment --comments --info --kinds --title --depth --from --author --plugin --limit-size --limit-dates --limit-masks
                set skip 1
            case '-*'
            case '*'
                if test -z "$cmd"
                    set cmd $word
                else if contains -- "$cmd" bookmark library; and test -z "$sub"
                    set sub $word
                else if test -z "$catalog"
                    set catalog $word
                end
        end
    end
    if test -z "$cmd"
        return
    end
    if test "$cmd" = bookmark -a -z "$sub"
        printf '%s\n' add rename rm list
        return
    end
    if test "$cmd" = library -a -z "$sub"
        printf '%s\n' add remove list update
        return
    end
    # The library takes any number of catalog files.
    if test "$cmd" = library
        set catalog
    end
    if string match -q -- '-*' $cur
        dexorin-cli $cmd $sub --help 2>/dev/null | string match -r -a -- '--[a-z][a-z-]*' | sort -u
        return
    end
    if contains -- "$tokens[-1]" -o --output --template
        __fish_complete_path $cur
        return
    end
    if test -z "$catalog"
        __fish_complete_suffix .zkc
        __fish_complete_suffix .zke
        __fish_complete_suffix .zkp
        return
    end
    if contains -- $cmd scan new save-as
        __fish_complete_path $cur
        return
    end
    dexorin-cli complete-path -- $catalog $cur 2>/dev/null
end

complete -c dexorin-cli -f
complete -c dexorin-cli -n "not __fish_seen_subcommand_from $__dexorin_cli_commands" -a "$__dexorin_cli_commands"
complete -c dexorin-cli -n "__fish_seen_subcommand_from $__dexorin_cli_commands" -a "(__dexorin_cli_complete)"
