# bash completion for dexorin-cli: commands, options, catalog files and tree paths of the catalog
# named on the command line.

_dexorin_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="new info protect unprotect save-as ls tree export scan search report group rename rm mv bookmark sync show comment library dupes verify"
    local cmd="" sub="" catalog="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --password-fd | --new-password-fd | -o | --output | --template | --in | --to | --name | --sort | --query | -g | --group | --format | --size | --date | --comment | --comments | --info | --kinds | --title | --depth | --from | --author | --plugin | --limit-size | --limit-dates | --limit-masks | --min-size)
            ((i++))
            ;;
        -*) ;;
        *)
            if [[ -z $cmd ]]; then
                cmd=$word
            elif [[ ($cmd == bookmark || $cmd == library) && -z $sub ]]; then
                sub=$word
            elif [[ -z $catalog ]]; then
                catalog=$word
            fi
            ;;
        esac
    done

    COMPREPLY=()
    if [[ -z $cmd ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version --password-fd --verbose" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi
    if [[ $cmd == bookmark && -z $sub ]]; then
        mapfile -t COMPREPLY < <(compgen -W "add rename rm list" -- "$cur")
        return
    fi
    if [[ $cmd == library && -z $sub ]]; then
        mapfile -t COMPREPLY < <(compgen -W "add remove list update" -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        local options
        options=$(dexorin-cli $cmd $sub --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    case $prev in
    -o | --output | --template)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    esac
    # The library takes any number of catalog files.
    [[ $cmd == library || $cmd == dupes ]] && catalog=""
    if [[ -z $catalog || $cmd == scan || $cmd == new || $cmd == save-as ]]; then
        compopt -o filenames 2>/dev/null
        if [[ -z $catalog ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -- "$cur" | grep -iE '\.zk[cep]$')
        else
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return
    fi
    # Tree paths: captions may hold blanks, so readline quotes them as it does file names.
    compopt -o filenames -o nospace 2>/dev/null
    local catalogFile
    eval "catalogFile=$catalog" 2>/dev/null || catalogFile=$catalog
    mapfile -t COMPREPLY < <(dexorin-cli complete-path -- "$catalogFile" "$cur" 2>/dev/null)
}

complete -F _dexorin_cli dexorin-cli
